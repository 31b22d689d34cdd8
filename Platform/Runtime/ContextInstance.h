// A class-wide `Instance` pointer kept in the current runtime context (RuntimeContext.h): it reads
// and writes like the raw pointer it stands for (`X::Instance->Go()`, `Instance = this`,
// `if (X::Instance)`), and a fresh context starts with it null, so no instance of one application
// or test is seen by the next. Declare it `static inline Platform::ContextInstance<X> Instance;`.
#pragma once

#include "Platform/Runtime/RuntimeContext.h"

namespace Platform {

template <class T>
class ContextInstance {
public:
    ContextInstance& operator=(T* instance) {
        Slot() = instance;
        return *this;
    }
    operator T*() const { return Slot(); }
    T* operator->() const { return Slot(); }
    T& operator*() const { return *Slot(); }
    T* get() const { return Slot(); }

private:
    static T*& Slot() { return ContextValue<ContextInstance<T>, T*>(); }
};

}  // namespace Platform
