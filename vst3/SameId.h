#pragma once

#include <pluginterfaces/base/funknown.h>

#include <cstring>

namespace quorbell::vst3
{
// Whether two class or interface IDs are the same. The SDK's own comparison loads each ID as two
// 8-byte words, which assumes an alignment that an ID inside a class-information record (4-byte
// aligned) or a plain TUID member does not have; bytes compare at any alignment.
inline bool sameId(const void* first, const void* second)
{
    return std::memcmp(first, second, sizeof(Steinberg::TUID)) == 0;
}
} // namespace quorbell::vst3
