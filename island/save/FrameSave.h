// The island save's one write per frame. Whatever changes saved state updates its record in memory
// and marks it here; the frame's end encodes the whole record once and hands the bytes to the save
// writer. So a frame's changes (a payment into a building and the wallet's matching change, an
// upgrade and its price) always reach the file together, whatever order they were made in.
#pragma once
#include "engine/World.h"

class FrameSave : public eng::WorldSystem {
public:
    explicit FrameSave(eng::World&) {}
    // A world that goes away (quitting, a restart) writes what its last frame left marked.
    ~FrameSave() override;

    // The record in memory changed.
    static void Mark();
    // Encodes and hands the bytes over; nothing when nothing was marked since the last write.
    static void WriteIfMarked();
    static bool Marked();
    // Forgets the mark (a record read anew replaces what it was for).
    static void Clear();

    void FrameEnd() override { WriteIfMarked(); }
};
