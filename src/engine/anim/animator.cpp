// The animator's state machine: the current state, its clip time, a blend
// from the pose at the last switch, and the child objects its clips move.
#include "platform/animator.h"

#include <cmath>

#include "engine/anim/animator_controller.h"
#include "engine/scene/content_library.h"
#include "platform/debug.h"
#include "platform/game_object.h"
#include "platform/registry.h"
#include "platform/time.h"

namespace ym {

// Playback state of one animator, built by Start and dropped by SetController. Its state index and
// target table only make sense together with the controller they were built from.
struct AnimatorPlayback {
    int state = 0;
    float time = 0.0f;  // seconds in the state, state speed applied
    // A blend runs while blend_elapsed is below blend_duration, so the two zeros mean no blend.
    float blend_duration = 0.0f;
    float blend_elapsed = 0.0f;
    std::vector<Vec3> from_vector;  // per curve of the state's clip: the pose at the switch
    std::vector<Quat> from_rotation;
    std::vector<std::vector<Ref<GameObject>>> targets;  // [clip][curve]; empty when missing
};

namespace {

// An empty path means the animator's own object. Null means no such child, which LoadFromField
// refuses but Start only logs.
GameObject* CurveTarget(Animator& animator, const AnimCurve& curve) {
    if (curve.path.empty()) return &animator.gameObject();
    Transform* t = animator.transform().Find(curve.path);
    return t ? &t->gameObject() : nullptr;
}

float ClipLength(const AnimatorController& def, const AnimState& state) {
    return state.clip >= 0 ? def.clips[static_cast<size_t>(state.clip)].length : 0.0f;
}

// How far through its clip a state is: 1 at the end of the first play. A
// state without a clip (or an empty one) counts seconds.
float NormalizedTime(const AnimatorController& def, const AnimatorPlayback& pb) {
    float length = ClipLength(def, def.states[static_cast<size_t>(pb.state)]);
    // Time is not wrapped for looping states, so the result grows past 1: 3 s into a 2 s clip
    // gives 1.5, halfway through the second play.
    return length > 0.0f ? pb.time / length : pb.time;
}

// Only reads the parameters. A trigger is consumed by LateUpdate, once every condition of its
// transition holds.
bool Holds(const Animator& a, const AnimCondition& c) {
    switch (c.mode) {
        case AnimConditionMode::Trigger: return a.IsTriggerSet(c.parameter);
        // The parser stores true as 1 and false as 0 in the threshold.
        case AnimConditionMode::Is: return a.GetBool(c.parameter) == (c.threshold != 0.0f);
        case AnimConditionMode::Greater:
            return c.type == AnimParameterType::Int ? static_cast<float>(a.GetInteger(c.parameter)) > c.threshold
                                                    : a.GetFloat(c.parameter) > c.threshold;
        case AnimConditionMode::Less:
            return c.type == AnimParameterType::Int ? static_cast<float>(a.GetInteger(c.parameter)) < c.threshold
                                                    : a.GetFloat(c.parameter) < c.threshold;
        // The parser accepts the two equality tests for int parameters only, so no float is read
        // here.
        case AnimConditionMode::Equals: return a.GetInteger(c.parameter) == static_cast<int>(c.threshold);
        case AnimConditionMode::NotEquals: return a.GetInteger(c.parameter) != static_cast<int>(c.threshold);
    }
    return false;
}

// Sets the clip's pose at the state's time on the targets.
void ApplyPose(const AnimatorController& def, AnimatorPlayback& pb) {
    const AnimState& state = def.states[static_cast<size_t>(pb.state)];
    if (state.clip < 0) return;  // no clip: the pose stays as it is
    const AnimClip& clip = def.clips[static_cast<size_t>(state.clip)];
    float t = pb.time;
    // An empty clip is sampled at 0, because fmod by a zero length would give NaN. With length 2
    // and time 5, a looping state samples at 1 and any other holds its end pose at 2.
    if (clip.length <= 0.0f) t = 0.0f;
    else if (state.loop) t = std::fmod(pb.time, clip.length);
    else t = std::min(pb.time, clip.length);
    // LateUpdate leaves from_vector empty when there is nothing to blend from, so the size test
    // also guards the from_ indexing below. The division runs only while blending, when the
    // duration is above zero: 0.1 s into a 0.25 s blend gives f = 0.4.
    const bool blending = pb.blend_elapsed < pb.blend_duration && pb.from_vector.size() == clip.curves.size();
    const float f = blending ? pb.blend_elapsed / pb.blend_duration : 1.0f;
    const auto& targets = pb.targets[static_cast<size_t>(state.clip)];
    for (size_t i = 0; i < clip.curves.size(); ++i) {
        GameObject* o = targets[i].get();
        // A missing target drops only its own curve; the others still play.
        if (!o) continue;
        const AnimCurve& curve = clip.curves[i];
        Transform& tr = o->transform();
        if (curve.property == AnimProperty::Rotation) {
            Quat q = curve.SampleRotation(t);
            tr.set_local_rotation(blending ? math::Slerp(pb.from_rotation[i], q, f) : q);
        } else {
            Vec3 v = curve.SampleVector(t);
            if (blending) v = math::Lerp(pb.from_vector[i], v, f);
            if (curve.property == AnimProperty::Position) tr.set_local_position(v);
            else tr.set_local_scale(v);
        }
    }
}

}  // namespace

Animator::Animator() = default;
// Defined in this file because deleting the playback needs the complete AnimatorPlayback type,
// which is declared only here.
Animator::~Animator() = default;

// Empty until Start has run with a controller.
std::string Animator::current_state() const {
    if (!definition_ || !playback_) return {};
    return definition_->states[static_cast<size_t>(playback_->state)].name;
}

float Animator::state_time() const { return playback_ ? playback_->time : 0.0f; }

// Also called again by SetController when the controller changes on a started animator. Without a
// controller there is no playback, and LateUpdate then does nothing.
void Animator::Start() {
    if (!definition_) return;
    const AnimatorController& def = *definition_;
    // Declared parameters the game has not set yet take their defaults.
    for (const AnimParameter& p : def.parameters) {
        // try_emplace leaves an existing entry alone, so values set before Start, or under an
        // earlier controller, survive.
        switch (p.type) {
            case AnimParameterType::Bool: bools_.try_emplace(p.name, p.default_value != 0.0f); break;
            case AnimParameterType::Int: ints_.try_emplace(p.name, static_cast<int>(p.default_value)); break;
            case AnimParameterType::Float: floats_.try_emplace(p.name, p.default_value); break;
            case AnimParameterType::Trigger: triggers_.try_emplace(p.name, false); break;
        }
    }
    playback_ = std::make_unique<AnimatorPlayback>();
    // A parsed controller has at least one state and a checked entry, so this index is in range.
    playback_->state = def.entry;
    playback_->targets.resize(def.clips.size());
    for (size_t c = 0; c < def.clips.size(); ++c) {
        for (const AnimCurve& curve : def.clips[c].curves) {
            GameObject* target = CurveTarget(*this, curve);
            if (!target)
                Debug::Log("Animator on '" + gameObject().name() + "': clip '" + def.clips[c].name + "' animates '" +
                           curve.path + "', which is not under it");
            // Null is stored too, so that targets[c][i] keeps matching curves[i].
            playback_->targets[c].push_back(Ref<GameObject>(target));
        }
    }
    ApplyPose(def, *playback_);  // the entry state's first pose, also at time scale 0
}

// Advances time, takes at most one transition, then writes the pose. On the frame of a switch the
// new state is at time 0 and a blend is at its very start, so the objects do not jump.
void Animator::LateUpdate() {
    if (!definition_ || !playback_) return;
    const AnimatorController& def = *definition_;
    AnimatorPlayback& pb = *playback_;
    const float dt = Time::delta_time() * speed;
    // While frozen no transition is tested either, so triggers stay set until time moves again.
    if (!(dt > 0.0f)) return;  // frozen: time scale 0 or speed 0
    {
        // The state's speed scales its clip time but not the blend: with dt 0.1 and state speed 2,
        // time gains 0.2 and blend_elapsed 0.1.
        pb.time += dt * def.states[static_cast<size_t>(pb.state)].speed;
        if (pb.blend_elapsed < pb.blend_duration) pb.blend_elapsed += dt;

        // Within a pass the first transition that holds wins, so the order in the controller file
        // is the priority.
        for (int pass = 0; pass < 2; ++pass) {
            for (const AnimTransition& t : def.transitions) {
                if ((pass == 0) != (t.from == -1)) continue;  // any-state transitions first
                // An any-state transition into the current state is skipped, or a condition that
                // stays true would restart the state each frame. A transition that names the same
                // state as source and target is allowed.
                if (t.from == -1 ? t.to == pb.state : t.from != pb.state) continue;
                // An exit time of 0.9 on a 2 s clip opens the transition from 1.8 s on.
                if (t.has_exit_time && NormalizedTime(def, pb) < t.exit_time) continue;
                bool ok = true;
                for (const AnimCondition& c : t.conditions) ok = ok && Holds(*this, c);
                if (!ok) continue;
                // Consumed only now that all conditions hold; a trigger whose transition fails on
                // another condition stays set for a later frame.
                for (const AnimCondition& c : t.conditions)
                    if (c.mode == AnimConditionMode::Trigger) ConsumeTrigger(c.parameter);
                // The blend starts from wherever the new clip's targets stand now.
                pb.state = t.to;
                pb.time = 0.0f;
                pb.blend_duration = t.duration;
                pb.blend_elapsed = 0.0f;
                // Stays empty for a state without a clip or a zero duration, which ApplyPose takes
                // as no blend.
                pb.from_vector.clear();
                pb.from_rotation.clear();
                const int clip = def.states[static_cast<size_t>(t.to)].clip;
                if (clip >= 0 && t.duration > 0.0f) {
                    const auto& targets = pb.targets[static_cast<size_t>(clip)];
                    for (size_t i = 0; i < targets.size(); ++i) {
                        GameObject* o = targets[i].get();
                        const AnimCurve& curve = def.clips[static_cast<size_t>(clip)].curves[i];
                        Transform* tr = o ? &o->transform() : nullptr;
                        // Both lists get an entry for every curve, used or not, so index i fits
                        // either one. Missing targets get fillers that ApplyPose never reads.
                        pb.from_vector.push_back(!tr ? Vec3(0.0f)
                                                 : curve.property == AnimProperty::Scale ? tr->local_scale()
                                                                                         : tr->local_position());
                        pb.from_rotation.push_back(tr ? tr->local_rotation() : math::Identity());
                    }
                }
                // The break leaves only the inner loop; this ends the passes as well, so the new
                // state's own transitions wait for the next update.
                pass = 2;
                break;
            }
        }
    }

    ApplyPose(def, pb);
}

// The old playback must go before Start, as its indices belong to the old controller. An animator
// that has not started yet picks the new one up in its own Start.
void AnimatorAccess::SetController(Animator& animator, std::shared_ptr<const AnimatorController> controller) {
    animator.definition_ = std::move(controller);
    animator.playback_.reset();
    if (animator.started()) animator.Start();
}

const AnimatorController* AnimatorAccess::Controller(const Animator& animator) { return animator.definition_.get(); }

// The definition is cleared first and set only after every check, so a failed load leaves the
// animator without a controller and the reason in error.
bool AnimatorAccess::LoadFromField(Animator& animator, std::string& error) {
    animator.definition_.reset();
    const AnimationRef& ref = animator.controller;
    if (ref.empty() || ref.file.empty()) return true;  // parameters only, or no content folder to read from
    if (ref.builtin()) {
        error = "no built-in animator controller '" + ref.path + "'";
        return false;
    }
    // The loader resolved the file as <content folder>/<path>.
    const std::string suffix = "/" + ref.path;
    // For file "content/anim/door.json" and path "anim/door.json" the suffix is "/anim/door.json"
    // and the folder "content". The <= also refuses a file with no folder part in front.
    if (ref.file.size() <= suffix.size() || ref.file.compare(ref.file.size() - suffix.size(), suffix.size(), suffix)) {
        error = "controller '" + ref.path + "' is not a file of the content folder";
        return false;
    }
    auto library = ContentLibrary::Create(ref.file.substr(0, ref.file.size() - suffix.size()));
    Diagnostics diag(ref.path);
    auto def = LoadAnimatorController(*library, ref.path, diag);
    if (!def) {
        error = diag.first_message();
        return false;
    }
    // Checked against the real hierarchy, so the children must already be in place when this runs.
    for (const AnimClip& clip : def->clips)
        for (const AnimCurve& curve : clip.curves)
            if (!CurveTarget(animator, curve)) {
                error = ref.path + ": clip '" + clip.name + "' animates '" + curve.path + "', which is not under '" +
                        animator.gameObject().name() + "'";
                return false;
            }
    animator.definition_ = std::move(def);
    return true;
}

}  // namespace ym

YM_REGISTER(ym::Animator, [](auto& t) {
    t.Field("speed", &ym::Animator::speed);
    t.Field("controller", &ym::Animator::controller);
    // The hook reads the controller field, so it relies on the fields above being filled in first.
    t.AfterLoad([](ym::Animator& a, std::string& error) { return ym::AnimatorAccess::LoadFromField(a, error); });
})
