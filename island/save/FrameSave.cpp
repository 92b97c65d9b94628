#include "island/save/FrameSave.h"

#include "island/save/MainSaveLoad.h"

namespace {
bool g_marked = false;
}  // namespace

FrameSave::~FrameSave() { WriteIfMarked(); }

void FrameSave::Mark() {
    g_marked = true;
    // The frame's end comes from the world; without one no frame ends, so the change is written now.
    if (eng::World::HasCurrent())
        eng::World::Current().GetSystem<FrameSave>();
    else
        WriteIfMarked();
}

bool FrameSave::Marked() { return g_marked; }

void FrameSave::Clear() { g_marked = false; }

void FrameSave::WriteIfMarked() {
    if (!g_marked) return;
    g_marked = false;
    if (MainSaveLoad::instance) MainSaveLoad::Save();
}
