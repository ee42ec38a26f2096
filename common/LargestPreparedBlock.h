#pragma once

namespace quorbell
{
// The largest block a plug-in is prepared for, whatever maximum a host announces. Preparing costs
// memory and time in proportion to the block: Sorvane's 128-times oversampler holds 128 samples
// per sample of the block in each of its stages, so 65,536 samples take it some 140 MB and under a
// second, while 2^24 would not finish in a minute and INT_MAX asks for tens of gigabytes. No host
// we know of announces more than this; a longer block is processed in pieces of this size, which
// sounds the same.
inline constexpr int largestPreparedBlock = 65536;
} // namespace quorbell
