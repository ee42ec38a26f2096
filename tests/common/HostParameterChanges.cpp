/*
 * Test doubles for the VST 3 parameter-change interfaces a host passes to process().
 * HostParameterChanges groups points by parameter id into HostParameterQueue objects it holds by
 * value, and each queue hands back its points by index. Both answer every queryInterface with
 * kNoInterface and ignore reference counts, so their lifetime is simply their owner's.
 */
#include "common/HostParameterChanges.h"

namespace quorbell::test
{
using namespace Steinberg;

tresult PLUGIN_API HostParameterQueue::queryInterface(const TUID, void** obj)
{
    *obj = nullptr;
    return kNoInterface;
}

int32 PLUGIN_API HostParameterQueue::getPointCount()
{
    return (int32)points.size();
}

tresult PLUGIN_API HostParameterQueue::getPoint(int32 index, int32& offset, Vst::ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kInvalidArgument;
    // The index was checked just above, so both vector reads are in range.
    offset = points[(size_t)index].first;
    value = points[(size_t)index].second;
    return kResultTrue;
}

tresult PLUGIN_API HostParameterQueue::addPoint(int32 offset, Vst::ParamValue value, int32& index)
{
    // The new point's index is the old count. Points are neither sorted nor merged by offset, so
    // two points at one offset both stay.
    index = getPointCount();
    points.emplace_back(offset, value);
    return kResultTrue;
}

HostParameterChanges::HostParameterChanges(const std::vector<ParameterPoint>& points)
{
    for (const auto& point : points)
    {
        int32 index = 0;
        int32 pointIndex = 0;
        // index and pointIndex are out-parameters the constructor has no use for.
        addParameterData(point.id, index)->addPoint(point.offset, point.value, pointIndex);
    }
}

tresult PLUGIN_API HostParameterChanges::queryInterface(const TUID, void** obj)
{
    *obj = nullptr;
    return kNoInterface;
}

int32 PLUGIN_API HostParameterChanges::getParameterCount()
{
    return (int32)queues.size();
}

Vst::IParamValueQueue* PLUGIN_API HostParameterChanges::getParameterData(int32 index)
{
    return index >= 0 && index < getParameterCount() ? &queues[(size_t)index] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API HostParameterChanges::addParameterData(const Vst::ParamID& id,
                                                                         int32& index)
{
    // A repeated id reuses its queue, found by a linear search, so each parameter gets one queue
    // however many points it has.
    for (size_t i = 0; i < queues.size(); ++i)
    {
        if (queues[i].getParameterId() == id)
        {
            index = (int32)i;
            return &queues[i];
        }
    }
    index = getParameterCount();
    return &queues.emplace_back(id);
}
} // namespace quorbell::test
