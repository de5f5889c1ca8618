/*
 * Declares the delegate that wraps one virtual object and the manager that owns the delegates.
 * Callers reach an object only through its delegate, which they hold by QPointer and must check
 * for null before use.
 */
#pragma once

#include <QHash>

#include <memory>

#include "framework/kernel/IMgrObject.h"
#include "plugins/biz/IBizVirObjMgr.h"

namespace BIZHUB {

class CBizVirDelegate : public IBizVirDelegate {
public:
    explicit CBizVirDelegate(std::unique_ptr<IBizVirObj> object) : m_object(std::move(object)) {}

    QString GetId() override { return m_object->GetId(); }
    IBizVirObj* GetVirObj() override { return m_object.get(); }
    // The four casts give null when the object is of another kind, so a caller can use them to
    // test the kind.
    IBizBillboard* ToBillboard() override { return dynamic_cast<IBizBillboard*>(m_object.get()); }
    IBizVirPrimitive* ToPrimitive() override { return dynamic_cast<IBizVirPrimitive*>(m_object.get()); }
    IBizVirRegion* ToRegion() override { return dynamic_cast<IBizVirRegion*>(m_object.get()); }
    IBizVirSkyDome* ToSkyDome() override { return dynamic_cast<IBizVirSkyDome*>(m_object.get()); }

private:
    // Never replaced after construction; the raw pointers handed out above are valid only as long
    // as the delegate lives.
    std::unique_ptr<IBizVirObj> m_object;
};

class CBizVirObjMgr : public IBizVirObjMgr, public QORA::IMgrObject {
public:
    void GetAll(QList<QPointer<IBizVirDelegate>>& out) override;
    QPointer<IBizVirDelegate> Get(const QString& id) override;
    void Remove(const QList<QString>& ids) override;
    void RemoveAll() override;
    QPointer<IBizVirDelegate> CreateBillboard() override;
    QPointer<IBizVirDelegate> CreatePrimitive() override;
    QPointer<IBizVirDelegate> CreateRegion() override;
    QPointer<IBizVirDelegate> CreateSkyDome() override;

    QString GetName() const override;
    bool UnInit() override;

private:
    // Kept under its id; an object without one is deleted and null returned.
    QPointer<IBizVirDelegate> Register(std::unique_ptr<IBizVirObj> object);

    // Owning raw pointers: an entry must be deleted when it is taken out or replaced, which
    // Remove, RemoveAll and Register do.
    QHash<QString, IBizVirDelegate*> m_objects;
};

}  // namespace BIZHUB
