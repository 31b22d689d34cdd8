// The space over the board that pours in flight take up, so that two pours never pass through
// each other. A pour is registered the moment it is accepted, in the order pours are accepted;
// it may fly once no pour registered before it claims space that overlaps its own, and it gives
// its space back when its flask is free again. A pour only ever waits for earlier ones, so no two
// pours can wait for each other.
//
// Space is measured in the flask pool's local space (the layout's units, where slots are 0.4
// apart and a flask is one unit tall below its mouth), so the grid's scale and place on the
// screen do not matter.
#pragma once

#include <vector>

#include "Platform/Core/Math.h"
#include "Platform/Runtime/Object.h"

class Flask;

struct PourCorridor {
    Platform::Vec2 min;
    Platform::Vec2 max;

    // What a pour from the slot p_source to the slot p_receiver sweeps: the flight from one to
    // the other, the hover over the receiver, and the glass tilted there to p_tiltDegrees, whose
    // body swings back towards the source side.
    static PourCorridor Between(Platform::Vec2 p_source, Platform::Vec2 p_receiver, float p_tiltDegrees);
    bool Overlaps(const PourCorridor& p_other) const;
};

class PourAirspace {
public:
    // Registers the pour of p_source into p_receiver (one per source: a later one replaces it).
    static void Register(Flask& p_source, Flask& p_receiver, PourCorridor p_corridor);
    // Gives the source's space back.
    static void Release(const Flask& p_source);
    // No pour registered before the source's own claims space overlapping its corridor. True for
    // a source not registered.
    static bool IsClear(const Flask& p_source);
    // A registered pour into p_receiver has not yet started filling it.
    static bool HasPourWaitingFor(const Flask& p_receiver);
    // The receiver's fill has begun: it no longer waits for this source.
    static void MarkFilling(const Flask& p_source);
    static std::size_t Count();

private:
    struct Entry {
        Platform::Handle<Flask> source;
        Platform::Handle<Flask> receiver;
        PourCorridor corridor;
        bool filling = false;
    };
    static std::vector<Entry>& Entries();
    static void DropDead();
};
