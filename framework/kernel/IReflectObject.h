#pragma once

#include <QString>

#include <memory>

namespace QORA {

// Base of every object the reflection registry creates.
class IIReflectBase {
public:
    virtual ~IIReflectBase() = default;
};

// A factory of one class, registered by name and version.
class IReflectObject {
public:
    class placeholder {
    public:
        virtual ~placeholder() = default;
        // A new instance, owned by the caller.
        virtual IIReflectBase* CreateInstance() = 0;
    };

    template <class T>
    class holder : public placeholder {
    public:
        IIReflectBase* CreateInstance() override { return new T(); }
    };

    virtual ~IReflectObject() = default;
    virtual const QString& GetName() const = 0;
    // A new holder, owned by the caller.
    virtual placeholder* CreateHolder() = 0;
};

// The factory of T; plug-ins keep one static object per class they offer.
template <class T>
class CReflectObject : public IReflectObject {
public:
    explicit CReflectObject(const QString& name = QString()) : m_name(name) {}
    const QString& GetName() const override { return m_name; }
    placeholder* CreateHolder() override { return new holder<T>(); }

private:
    QString m_name;
};

// Registers the factory under (its name, major, minor); a factory already
// registered under that key is replaced.
void RegisterReflectObject(IReflectObject* factory, int major, int minor);
// Removes the key (factory's name, major, minor), whichever factory it holds.
void UnRegisterReflectObject(IReflectObject* factory, int major, int minor);
// The factory for a name: the version Reflect.xml pins, else the highest
// registered one; null when none fits.
IReflectObject* GetReflectObject(const QString& name);

// A new instance of the class registered under the name, as T; null when no
// factory fits or its object is no T.
template <class T>
std::unique_ptr<T> CreateReflectInstance(const QString& name) {
    IReflectObject* factory = GetReflectObject(name);
    if (!factory) return nullptr;
    const std::unique_ptr<IReflectObject::placeholder> holder(factory->CreateHolder());
    std::unique_ptr<IIReflectBase> instance(holder ? holder->CreateInstance() : nullptr);
    T* typed = dynamic_cast<T*>(instance.get());
    if (!typed) return nullptr;
    instance.release();
    return std::unique_ptr<T>(typed);
}

}  // namespace QORA
