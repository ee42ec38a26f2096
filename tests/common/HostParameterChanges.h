#pragma once

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <utility>
#include <vector>

namespace quorbell::test
{
// One point of a host parameter's automation within a block: at `offset` samples into the block
// the parameter takes the normalised `value`.
struct ParameterPoint
{
    unsigned id;
    int offset;
    double value;
};

// The points of one parameter within one block, kept in the order they were added.
class HostParameterQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit HostParameterQueue(Steinberg::Vst::ParamID parameter) : id(parameter) {}

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override;
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 offset,
                                           Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

private:
    Steinberg::Vst::ParamID id;
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
};

// A host's parameter changes for one block, as a host hands them to process(): one queue per
// parameter, in the order the parameters first appear among `points`, each queue's points in
// their order there. Owned by the host for the call; the plug-in's references count for nothing.
class HostParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    explicit HostParameterChanges(const std::vector<ParameterPoint>& points = {});

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

private:
    std::vector<HostParameterQueue> queues;
};
} // namespace quorbell::test
