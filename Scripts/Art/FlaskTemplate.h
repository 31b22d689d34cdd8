// Builds the flask template: one complete flask object with every child and component the
// Flask, its FillBehaviour and its Liquid need, set up as scene data (shapes, colours, drawing
// orders, curves). The flask pool builds each of its copies with it.
//
// The object is one local unit tall with its origin at the middle of the mouth:
//   Flask (Flask, SortingGroup 100, BoxCollider2D, AudioSource with the pour sound), tag "Flask"
//     Pivot                     visual pivot: everything that tilts and drops in
//       Background              dark translucent body, pivot at its lower edge, at (0, -0.9854)
//       Glow / GlowSprite       completion glow (hidden)
//       LiftGlow                faint halo while the flask is lifted (transparent at rest)
//       Mask                    the inside of the tube
//       LiquidBody (FillBehaviour)  Part0..Part3, Surface, VFXMask
//       Bubbles                 a few rising bubbles inside the liquid
//       Glass                   wall, rim, highlight
//       Marks / Mark0..3        question marks, each in its own sorting group
//       Stopper / Plug, Cap, Shine  the cork of a completed flask (hidden until then)
//       Burst                   completion particles
//       ColourMarks / ColourMark0..3  a colour's symbol on each visible part (ColourMarks)
//     Stream (Liquid)           the pour stream (inactive between pours), StreamMark under it
#pragma once

class Flask;

namespace Platform {
class Transform;
}

Flask* BuildFlaskObject(Platform::Transform& p_parent);
