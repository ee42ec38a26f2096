#pragma once

class PinkNoiseGenerator final
{
};
