// The frame-task scheduler of the World.
#include <algorithm>
#include <cassert>

#include "engine/Time.h"
#include "engine/World.h"

namespace eng {

namespace {
// The task being resumed (index into the world's records), so an awaiter knows whom it suspends.
World* g_world = nullptr;
int64_t g_current = -1;
}  // namespace

struct TaskAccess {
    static TaskRecord& Rec(World& w, uint32_t i) { return *w.taskIndex_[i]; }
    static TaskRecord* Current() {
        if (!g_world || g_current < 0) return nullptr;
        return g_world->taskIndex_[static_cast<size_t>(g_current)];
    }
    static uint64_t NextSerial() { return ++g_world->waitSerial_; }
    static int& EndOfFrameWaits() { return g_world->endOfFrameWaits_; }
    static bool Running(const World& w, TaskHandle h) {
        if (h.gen == 0 || h.index >= w.taskIndex_.size()) return false;
        const TaskRecord& r = *w.taskIndex_[h.index];
        return r.live && r.gen == h.gen;
    }
};

namespace detail {
TaskRecord* CurrentTaskRecord() { return TaskAccess::Current(); }

static TaskRecord& Suspending(coro::coroutine_handle<> h) {
    TaskRecord* r = TaskAccess::Current();
    assert(r && "a frame task may only wait inside a task started with StartTask");
    r->leaf = h;
    r->waitFrame = Time::frameCount();
    r->waitSerial = TaskAccess::NextSerial();
    return *r;
}
void SuspendNextFrame(coro::coroutine_handle<> h) { Suspending(h).wait = TaskRecord::Wait::NextFrame; }
void SuspendEndOfFrame(coro::coroutine_handle<> h) {
    Suspending(h).wait = TaskRecord::Wait::EndOfFrame;
    TaskAccess::EndOfFrameWaits()++;
}
void SuspendSeconds(coro::coroutine_handle<> h, double seconds) {
    TaskRecord& r = Suspending(h);
    r.wait = TaskRecord::Wait::Seconds;
    const int64_t now = Time::ticks();
    // A step woken by a wait starts the next one where the last was due; a period shorter than
    // the frames can keep up with is not owed later (never due before now).
    const int64_t start = r.carrying ? r.carryFrom : now;
    r.waitUntil = std::max(start + Time::ToTicks(std::max(seconds, 0.0)), now);
}
void SuspendUntilDone(coro::coroutine_handle<> h, TaskHandle other) {
    TaskRecord& r = Suspending(h);
    r.wait = TaskRecord::Wait::Task;
    r.waitOn = other;
}
}  // namespace detail

bool TaskHandle::IsRunning() const {
    return World::HasCurrent() && TaskAccess::Running(World::Current(), *this);
}

bool World::IsRunning(TaskHandle h) const { return TaskAccess::Running(*this, h); }

size_t World::RunningTaskCount() const {
    size_t n = 0;
    for (auto& r : tasks_) n += r.live ? 1 : 0;
    return n;
}

TaskHandle World::StartTask(Component& owner, Task t) {
    GameObject* go = owner.gameObject();
    if (!t.Valid() || !go || !go->activeInHierarchy() || go->IsDestroyPending()) return {};
    uint32_t index;
    if (!freeTasks_.empty()) {
        index = freeTasks_.back();
        freeTasks_.pop_back();
    } else {
        index = static_cast<uint32_t>(tasks_.size());
        taskIndex_.push_back(&tasks_.emplace_back());
    }
    TaskRecord& r = *taskIndex_[index];
    auto h = t.Release();
    r.root = h;
    r.leaf = h;
    r.owner = go;
    r.component = &owner;
    r.wait = TaskRecord::Wait::None;
    r.live = true;
    r.stopRequested = false;
    TaskHandle handle{index, r.gen};
    go->tasks().push_back(handle);
    order_.push_back(handle);
    // The first step runs inside the start call.
    ResumeRecord(index);
    return handle;
}

void World::ClearWait(TaskRecord& r) {
    if (r.wait == TaskRecord::Wait::EndOfFrame) endOfFrameWaits_--;
    r.wait = TaskRecord::Wait::None;
}

void World::ResumeRecord(uint32_t index) {
    World* prevWorld = g_world;
    int64_t prev = g_current;
    g_world = this;
    g_current = index;
    {
        TaskRecord& r = *taskIndex_[index];
        r.resuming = true;
        r.carrying = r.wait == TaskRecord::Wait::Seconds;
        r.carryFrom = r.waitUntil;
        ClearWait(r);
        auto leaf = r.leaf;
        leaf.resume();
    }
    g_world = prevWorld;
    g_current = prev;
    TaskRecord& r = *taskIndex_[index];
    r.resuming = false;
    r.carrying = false;
    if (r.root.done() || r.stopRequested) FinishRecord(index);
}

void World::FinishRecord(uint32_t index) {
    TaskRecord& r = *taskIndex_[index];
    if (!r.live) return;
    auto root = r.root;
    GameObject* go = r.owner.Get();
    r.live = false;
    r.gen++;
    r.root = {};
    r.leaf = {};
    r.owner = nullptr;
    r.component = nullptr;
    ClearWait(r);
    if (go) std::erase_if(go->tasks(), [&](const TaskHandle& h) { return h.index == index; });
    freeTasks_.push_back(index);
    // Destroying the frame runs destructors, which may start or stop other tasks.
    if (root) root.destroy();
}

void World::StopTask(TaskHandle h) {
    if (!TaskAccess::Running(*this, h)) return;
    TaskRecord& r = *taskIndex_[h.index];
    if (r.resuming) {
        // A task cannot free its own frame while it runs; it ends when it next suspends.
        r.stopRequested = true;
        return;
    }
    FinishRecord(h.index);
}

void World::StopTasksOf(GameObject& go) {
    auto handles = go.tasks();
    for (auto& h : handles) StopTask(h);
}

void World::StopTasksOf(Component& c) {
    auto handles = c.gameObject()->tasks();
    for (auto& h : handles)
        if (TaskAccess::Running(*this, h) && taskIndex_[h.index]->component.Get() == &c) StopTask(h);
}

void World::ResumeTasks(bool endOfFrame) {
    // Most frames nobody waits for the end of the frame: skip reading every record a second time.
    if (endOfFrame && endOfFrameWaits_ == 0) return;
    const uint64_t passSerial = waitSerial_;
    const int64_t frame = Time::frameCount();
    const int64_t now = Time::ticks();
    // Walk by index: tasks started during the pass are appended after `n` and wait for the next
    // pass. Finished tasks are dropped in the same walk, so each record is read once per pass.
    const size_t n = order_.size();
    size_t keep = 0;
    for (size_t i = 0; i < n; i++) {
        const TaskHandle h = order_[i];
        // Records stay in place and a handle in the list always names one, so the record is
        // read once and "still running" is its own gen check.
        TaskRecord& r = *taskIndex_[h.index];
        if (!r.live || r.gen != h.gen) continue;
        bool due = false;
        if (!r.resuming && r.waitSerial <= passSerial) {
            switch (r.wait) {
                case TaskRecord::Wait::EndOfFrame:
                    due = endOfFrame;
                    break;
                case TaskRecord::Wait::NextFrame:
                    due = !endOfFrame && r.waitFrame < frame;
                    break;
                case TaskRecord::Wait::Seconds:
                    due = !endOfFrame && r.waitFrame < frame && now >= r.waitUntil;
                    break;
                case TaskRecord::Wait::Task:
                    due = !endOfFrame && r.waitFrame < frame && !TaskAccess::Running(*this, r.waitOn);
                    break;
                case TaskRecord::Wait::None:
                    break;
            }
        }
        if (due) ResumeRecord(h.index);
        if (r.live && r.gen == h.gen) order_[keep++] = h;
    }
    order_.erase(order_.begin() + static_cast<ptrdiff_t>(keep), order_.begin() + static_cast<ptrdiff_t>(n));
}

}  // namespace eng
