// The pool of flask objects: every flask of a level comes from it, and its transform is the
// parent of the level's layout (moved and scaled to fit the screen). Copies are built by the
// flask template.
#pragma once

#include "Scripts/Art/FlaskTemplate.h"
#include "Scripts/Flask.h"
#include "Scripts/Pools/GenericPool.h"

template <>
struct PoolTypeName<Flask> {
    static std::string Get() { return "Flask"; }
};

class FlaskPool : public GenericPool<Flask> {
public:
    FlaskPool() {
        _template = [](Platform::Transform& p_parent) { return BuildFlaskObject(p_parent); };
    }
};
