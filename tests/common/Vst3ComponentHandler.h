#pragma once

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <atomic>
#include <thread>

namespace quorbell::test
{
// The host's side of an edit controller, as a DAW gives it: it takes edits and restart requests,
// and counts setDirty (true), the plug-in's word that the project has changed and needs saving.
class Vst3ComponentHandler final : public Steinberg::Vst::IComponentHandler,
                                   public Steinberg::Vst::IComponentHandler2
{
public:
    // The host's user-interface thread is the one that makes the handler.
    Vst3ComponentHandler() = default;

    Vst3ComponentHandler(const Vst3ComponentHandler&) = delete;
    Vst3ComponentHandler& operator=(const Vst3ComponentHandler&) = delete;

    int dirtyNotices() const { return dirty.load(); }
    // Whether a setDirty call came from any other thread than the host's user-interface thread.
    bool calledOffTheHostThread() const { return offHostThread.load(); }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    // The test owns the handler and outlives the controller that holds it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID,
                                              Steinberg::Vst::ParamValue) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString name) override;
    Steinberg::tresult PLUGIN_API startGroupEdit() override;
    Steinberg::tresult PLUGIN_API finishGroupEdit() override;

private:
    const std::thread::id hostThread = std::this_thread::get_id();
    std::atomic<int> dirty{0};
    std::atomic<bool> offHostThread{false};
};
} // namespace quorbell::test
