#pragma once

// An engine console callback holding a client callable of two arguments.
#include <cstdint>
#include <functional>

#include "platform/engine/Base.h"

namespace ZKSmartUnigine {

template <class R, class A0, class A1>
class CZKUNCallback2 : public Unigine::CallbackBase {
public:
    explicit CZKUNCallback2(std::function<R(A0, A1)> call) : m_call(std::move(call)) {}

    void run() override {}
    int getNumArgs() const override { return 2; }
    void run(void*) override {}
    // The console passes the argument count in the first pointer's bits.
    void run(void* a0, void* a1) override {
        m_call(static_cast<A0>(reinterpret_cast<intptr_t>(a0)), static_cast<A1>(a1));
    }

private:
    std::function<R(A0, A1)> m_call;
};

}  // namespace ZKSmartUnigine
