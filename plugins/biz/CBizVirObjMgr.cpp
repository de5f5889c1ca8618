/*
 * Creates virtual objects and owns them through delegates stored by id. The four Create methods go
 * through Register, and callers get weak pointers that turn null once Remove, RemoveAll or UnInit
 * deletes the delegate.
 */
#include "plugins/biz/CBizVirObjMgr.h"

#include "plugins/biz/BizNames.h"
#include "plugins/biz/CBizBillboard.h"
#include "plugins/biz/CBizVirPrimitive.h"
#include "plugins/biz/CBizVirRegion.h"
#include "plugins/biz/CBizVirSkyDome.h"

namespace BIZHUB {

void CBizVirObjMgr::GetAll(QList<QPointer<IBizVirDelegate>>& out) {
    out.clear();
    // The order is that of the hash, so callers cannot rely on it.
    for (IBizVirDelegate* object : m_objects) out.append(object);
}

QPointer<IBizVirDelegate> CBizVirObjMgr::Get(const QString& id) {
    return m_objects.value(id);
}

void CBizVirObjMgr::Remove(const QList<QString>& ids) {
    // For an unknown or repeated id take gives null, and deleting null does nothing.
    for (const QString& id : ids) delete m_objects.take(id);
}

void CBizVirObjMgr::RemoveAll() {
    qDeleteAll(m_objects);
    m_objects.clear();
}

QPointer<IBizVirDelegate> CBizVirObjMgr::Register(std::unique_ptr<IBizVirObj> object) {
    auto* delegate = new CBizVirDelegate(std::move(object));
    const QString id = delegate->GetId();
    if (id.isEmpty()) {
        // The delegate owns the object, so this frees both.
        delete delegate;
        return nullptr;
    }
    // An older delegate under the same id is deleted first, as insert would replace its pointer
    // and leak it.
    delete m_objects.value(id);
    m_objects.insert(id, delegate);
    return delegate;
}

QPointer<IBizVirDelegate> CBizVirObjMgr::CreateBillboard() {
    return Register(std::make_unique<CBizBillboard>());
}

QPointer<IBizVirDelegate> CBizVirObjMgr::CreatePrimitive() {
    return Register(std::make_unique<CBizVirPrimitive>());
}

QPointer<IBizVirDelegate> CBizVirObjMgr::CreateRegion() {
    return Register(std::make_unique<CBizVirRegion>());
}

QPointer<IBizVirDelegate> CBizVirObjMgr::CreateSkyDome() {
    return Register(std::make_unique<CBizVirSkyDome>());
}

QString CBizVirObjMgr::GetName() const {
    return QString::fromLatin1(kBizVirObjMgrName);
}

bool CBizVirObjMgr::UnInit() {
    RemoveAll();
    return true;
}

}  // namespace BIZHUB
