// A pool of copies of one template object with a component of type T: objects are handed out and
// taken back instead of being created and destroyed.
//
// The pool is a scene object; idle objects are inactive children of it. The pool never destroys
// what it made: objects die with the scene, as the pool does. The template is a function that
// builds one complete object under the given parent and returns its T (this runtime copies
// objects by building them anew).
//
// Fill and clear run as routines bound to the pool (their ids are populateRoutine() and
// clearRoutine()); a second fill or clear waits for the first. A routine stopped because the
// pool went inactive or died clears its flag on the way out, so the next one is not blocked.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Routine.h"
#include "Platform/Runtime/Transform.h"

// The readable name of a pooled type for log lines; specialise for nicer names.
template <class T>
struct PoolTypeName {
    static std::string Get() {
        std::string name = typeid(T).name();
        while (!name.empty() && name.front() >= '0' && name.front() <= '9') name.erase(name.begin());
        return name;
    }
};

template <class T>
class GenericPool : public Platform::Component {
public:
    using Template = std::function<T*(Platform::Transform& parent)>;

    // Scene data.
    bool _preInitialize = false;
    int _preInitializeCount = 10;
    Template _template;

    std::vector<Platform::Handle<T>> AvailableObjects;  // a stack: back() is handed out first
    std::vector<Platform::Handle<T>> UsedObjects;       // in order of handing out
    bool populating = false;
    bool clearing = false;
    int instanceID = 0;

    // The running fill or clear routine, 0 when none.
    Platform::RoutineId populateRoutine() const { return _populateRoutine; }
    Platform::RoutineId clearRoutine() const { return _clearRoutine; }

    void PopulatePool(int _count) { _populateRoutine = StartRoutine(C_Populate(_count)); }

    void CreateObject() {
        if (!_template) {
            Platform::Log::Error(Platform::Format("[GenericPool] Missing reference: no template of {0} on {1}",
                                                  PoolTypeName<T>::Get(), name()));
            return;
        }
        T* copy = _template(transform());
        if (!copy) {
            Platform::Log::Error(Platform::Format("[GenericPool] Missing reference: the template of {0} on {1} built nothing",
                                                  PoolTypeName<T>::Get(), name()));
            return;
        }
        Platform::Transform& t = copy->transform();
        if (t.parent() != &transform()) t.SetParent(&transform(), false);
        t.SetPosition({0, 0, 0});
        t.SetRotationZ(0);
        copy->gameObject().SetActive(false);
        AvailableObjects.emplace_back(copy);
    }

    T* GetObject(bool _parentToPool) {
        DropDead(AvailableObjects);
        if (AvailableObjects.empty()) CreateObject();
        if (AvailableObjects.empty()) return nullptr;
        T* object = AvailableObjects.back().get();
        AvailableObjects.pop_back();
        if (_parentToPool && object->transform().parent() != &transform()) object->transform().SetParent(&transform());
        object->gameObject().SetActive(true);
        UsedObjects.emplace_back(object);
        return object;
    }

    void RecycleObject(T* _instance) {
        if (!_instance) return;
        auto it = std::find_if(UsedObjects.begin(), UsedObjects.end(),
                               [_instance](const Platform::Handle<T>& h) { return h.get() == _instance; });
        if (it == UsedObjects.end()) return;
        UsedObjects.erase(it);
        _instance->gameObject().SetActive(false);
        Platform::Transform& t = _instance->transform();
        t.SetPosition({0, 0, 0});
        t.SetRotationZ(0);
        t.SetParent(&transform());
        AvailableObjects.emplace_back(_instance);
    }

    void ClearPool(bool _async) { _clearRoutine = StartRoutine(C_Clear(_async)); }

    void ReParentObjectToPool(Platform::Transform* p_transform) {
        if (!p_transform) return;
        StartRoutine(C_ReParent(Platform::Handle<Platform::Transform>(p_transform)));
    }

protected:
    void Awake() override { instanceID = GetInstanceID(); }
    // Scene builders set the fields after adding the component, so the fill ahead of use waits
    // for the first frame.
    void Start() override {
        if (_preInitialize) PopulatePool(_preInitializeCount);
    }

private:
    // Clears a flag when the routine ends, normally or because it was stopped.
    struct FlagGuard {
        Platform::Handle<GenericPool> pool;
        bool GenericPool::*flag;
        ~FlagGuard() {
            if (GenericPool* p = pool.get()) p->*flag = false;
        }
    };

    static void DropDead(std::vector<Platform::Handle<T>>& list) {
        std::erase_if(list, [](const Platform::Handle<T>& h) { return !h.get(); });
    }

    Platform::Routine C_Populate(int count) {
        co_await Platform::NextFrame();
        while (populating) co_await Platform::NextFrame();
        populating = true;
        FlagGuard guard{Platform::Handle<GenericPool>(this), &GenericPool::populating};
        Platform::Log::Info("[GenericPool][" + PoolTypeName<T>::Get() + "] - " + name() + " | Populate now!");
        for (int i = 0; i < count; ++i) {
            CreateObject();
            co_await Platform::NextFrame();
        }
    }

    Platform::Routine C_Clear(bool async) {
        while (clearing) co_await Platform::NextFrame();
        clearing = true;
        FlagGuard guard{Platform::Handle<GenericPool>(this), &GenericPool::clearing};
        const std::vector<Platform::Handle<T>> inUse = UsedObjects;
        for (const auto& object : inUse) {
            RecycleObject(object.get());
            if (async) co_await Platform::NextFrame();
        }
    }

    Platform::Routine C_ReParent(Platform::Handle<Platform::Transform> target) {
        while (target.get() && target->parent() && !target->parent()->gameObject().activeInHierarchy()) {
            co_await Platform::NextFrame();
        }
        if (Platform::Transform* t = target.get()) t->SetParent(&transform(), true);
    }

    Platform::RoutineId _populateRoutine = 0;
    Platform::RoutineId _clearRoutine = 0;
};
