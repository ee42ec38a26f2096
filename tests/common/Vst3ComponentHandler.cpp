/*
 * Acts as the host's component handler. It answers queries for FUnknown and IComponentHandler with
 * the IComponentHandler base and also answers IComponentHandler2. It accepts every edit, restart
 * and group edit without acting on it. Each setDirty call is recorded in two atomics, which the
 * test reads from its own thread.
 */
#include "common/Vst3ComponentHandler.h"

namespace quorbell::test
{
using namespace Steinberg;

tresult PLUGIN_API Vst3ComponentHandler::queryInterface(const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid))
        *obj = static_cast<Vst::IComponentHandler*>(this);
    else if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler2::iid))
        *obj = static_cast<Vst::IComponentHandler2*>(this);
    else
    {
        *obj = nullptr;
        return kNoInterface;
    }
    return kResultOk;
}

tresult PLUGIN_API Vst3ComponentHandler::beginEdit(Vst::ParamID)
{
    return kResultOk;
}

tresult PLUGIN_API Vst3ComponentHandler::performEdit(Vst::ParamID, Vst::ParamValue)
{
    return kResultOk;
}

tresult PLUGIN_API Vst3ComponentHandler::endEdit(Vst::ParamID)
{
    return kResultOk;
}

tresult PLUGIN_API Vst3ComponentHandler::restartComponent(int32)
{
    return kResultOk;
}

tresult PLUGIN_API Vst3ComponentHandler::setDirty(TBool state)
{
    // The thread check also runs for setDirty(false), so a clean notice from another thread sets
    // the flag too; only true notices are counted.
    if (std::this_thread::get_id() != hostThread)
        offHostThread = true;
    if (state)
        ++dirty;
    return kResultOk;
}

tresult PLUGIN_API Vst3ComponentHandler::requestOpenEditor(FIDString)
{
    return kNotImplemented;
}

tresult PLUGIN_API Vst3ComponentHandler::startGroupEdit()
{
    return kResultOk;
}

tresult PLUGIN_API Vst3ComponentHandler::finishGroupEdit()
{
    return kResultOk;
}
} // namespace quorbell::test
