// A framework plug-in for the plug-in manager tests. PLUG_ID names it;
// PLUG_INIT_FAILS makes its Init register a manager and then fail, saying why;
// PLUG_NULL_ENTRY makes GetFuncPlug hand out nothing.
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IFuncPlug.h"
#include "framework/kernel/tests/plugins/PlugJournal.h"

namespace {

const QString plugId = QStringLiteral(PLUG_ID);

class PlugManager : public QORA::IMgrObject {
public:
    QString GetName() const override { return plugId + ".mgr"; }
};

class TestPlug : public QORA::IFuncPlug {
public:
    QString GetGuid() override { return plugId; }
    bool Init() override {
        PlugJournal() << plugId + ".Init";
        QORA::GetFramework()->RegisterMgrObject(new PlugManager);
        return !PLUG_INIT_FAILS;
    }
    QString LastError() const override {
        return PLUG_INIT_FAILS ? QStringLiteral("its licence file is missing") : QString();
    }
    bool UnInit() override {
        PlugJournal() << plugId + ".UnInit";
        QORA::GetFramework()->UnRegisterMgrObject(plugId + ".mgr");
        return true;
    }
    void Release() override {
        PlugJournal() << plugId + ".Release";
        delete this;
    }
};

// Tells the journal when the library goes.
struct UnloadWitness {
    ~UnloadWitness() { PlugJournal() << plugId + ".unloaded"; }
} witness;

}  // namespace

extern "C" QORA::IFuncPlug* GetFuncPlug() {
    if (PLUG_NULL_ENTRY) return nullptr;
    return new TestPlug;
}
