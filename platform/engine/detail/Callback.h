/*
 * Lets the engine call a member function through one interface without knowing its class or
 * argument types. MakeCallback() picks the wrapper for zero, one or two parameters from the
 * method's signature. A wrapper accepts a call with any of the three argument counts: surplus
 * arguments are dropped and absent ones are passed as null. Each argument goes through
 * fromArgument() on its way to the method.
 */
#pragma once

#include <cstdint>
#include <type_traits>

namespace Unigine {

// Engine callback: the engine passes arguments as void* and the bound member
// takes them as its own types (integers travel in the pointer's bits).
class CallbackBase {
public:
    // Virtual because owners delete the wrapper through this base type.
    virtual ~CallbackBase() = default;
    virtual void run() = 0;
    virtual int getNumArgs() const = 0;
    virtual void run(void* a0) = 0;
    virtual void run(void* a0, void* a1) = 0;
};

namespace detail {

// Pointers are cast back directly, other types go through intptr_t: an int 5 sent as the pointer
// value 5 arrives as 5, and null arrives as 0.
template <class A>
A fromArgument(void* value) {
    if constexpr (std::is_pointer_v<A>)
        return static_cast<A>(value);
    else
        return static_cast<A>(reinterpret_cast<intptr_t>(value));
}

template <class C, class R>
class MemberCallback0 : public CallbackBase {
public:
    MemberCallback0(C* object, R (C::*method)()) : object_(object), method_(method) {}
    void run() override { (object_->*method_)(); }
    int getNumArgs() const override { return 0; }
    void run(void*) override { run(); }
    void run(void*, void*) override { run(); }

private:
    // Not owned: the object has to outlive the callback.
    C* object_;
    R (C::*method_)();
};

template <class C, class R, class A0>
class MemberCallback1 : public CallbackBase {
public:
    MemberCallback1(C* object, R (C::*method)(A0)) : object_(object), method_(method) {}
    void run() override { run(nullptr); }
    int getNumArgs() const override { return 1; }
    void run(void* a0) override { (object_->*method_)(fromArgument<A0>(a0)); }
    void run(void* a0, void*) override { run(a0); }

private:
    C* object_;
    R (C::*method_)(A0);
};

template <class C, class R, class A0, class A1>
class MemberCallback2 : public CallbackBase {
public:
    MemberCallback2(C* object, R (C::*method)(A0, A1)) : object_(object), method_(method) {}
    void run() override { run(nullptr, nullptr); }
    int getNumArgs() const override { return 2; }
    void run(void* a0) override { run(a0, nullptr); }
    void run(void* a0, void* a1) override { (object_->*method_)(fromArgument<A0>(a0), fromArgument<A1>(a1)); }

private:
    C* object_;
    R (C::*method_)(A0, A1);
};

}  // namespace detail

// A new callback (owned by whoever it is registered with) calling object->method.
template <class C, class R>
CallbackBase* MakeCallback(C* object, R (C::*method)()) {
    // C is deduced from both arguments and must agree, so a method inherited from a base class
    // needs the object passed as a pointer to that base.
    return new detail::MemberCallback0<C, R>(object, method);
}
template <class C, class R, class A0>
CallbackBase* MakeCallback(C* object, R (C::*method)(A0)) {
    return new detail::MemberCallback1<C, R, A0>(object, method);
}
template <class C, class R, class A0, class A1>
CallbackBase* MakeCallback(C* object, R (C::*method)(A0, A1)) {
    return new detail::MemberCallback2<C, R, A0, A1>(object, method);
}

}  // namespace Unigine
