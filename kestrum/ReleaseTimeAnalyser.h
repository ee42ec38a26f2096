#pragma once

class ReleaseTimeAnalyser final
{
};
