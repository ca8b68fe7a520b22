/*
 * Registers the component types the scene tests load and save, and holds the few method bodies
 * that are not inline. Registration names the fields and methods a scene file may use, and the
 * AfterLoad hooks then check the loaded values and can refuse them with a message. LifecycleLog
 * gathers what Mover's Awake and Start report.
 */
#include "test_components.h"

namespace ym::test {

std::vector<std::string>& LifecycleLog() {
    // Built on first use and kept until the process ends, so its entries carry over from test to
    // test unless cleared.
    static std::vector<std::string> log;
    return log;
}

void Mover::Awake() {
    target_set_at_awake = static_cast<bool>(target);
    LifecycleLog().push_back("Awake:" + gameObject().name());
}

void Mover::Start() { LifecycleLog().push_back("Start:" + gameObject().name()); }

void Clicker::Click() {
    for (auto& c : onClick) {
        MethodArg arg;
        arg.int_value = c.int_arg;
        // A call is skipped when its method was never resolved or its target is null.
        if (c.resolved && c.target) c.resolved->Invoke(*c.target, arg);
    }
}

}  // namespace ym::test

using namespace ym;
using namespace ym::test;

YM_REGISTER_STRUCT(Call, [](auto& s) {
    s.Field("target", &Call::target);
    s.Field("method", &Call::method);
    s.Field("hasInt", &Call::has_int);
    s.Field("intArg", &Call::int_arg);
    s.AfterLoad([](Call& c, std::string& error) {
        if (!c.target) {
            error = "the call has no target";
            return false;
        }
        // The argument kind is part of the lookup: without hasInt, 'Fly' on a Mover fails as
        // 'Mover has no method 'Fly' taking no argument'.
        ArgKind kind = c.has_int ? ArgKind::Int : ArgKind::None;
        c.resolved = FindMethod(c.target->type_name(), c.method, kind);
        if (!c.resolved) {
            error = std::string(c.target->type_name()) + " has no method '" + c.method + "' taking " + ArgKindName(kind);
            return false;
        }
        return true;
    });
});

YM_REGISTER(Label, [](auto& t) {
    t.Field("text", &Label::text);
    t.Field("size", &Label::size);
});

YM_REGISTER(Mover, [](auto& t) {
    t.Field("flag", &Mover::flag);
    t.Field("count", &Mover::count);
    t.Field("speed", &Mover::speed);
    t.Field("title", &Mover::title);
    t.Field("size", &Mover::size);
    t.Field("offset", &Mover::offset);
    t.Field("plane", &Mover::plane);
    t.Field("turn", &Mover::turn);
    t.Field("tint", &Mover::tint);
    t.Field("mood", &Mover::mood);
    t.Field("target", &Mover::target);
    t.Field("label", &Mover::label);
    t.Field("any", &Mover::any);
    t.Field("waypoints", &Mover::waypoints);
    t.Field("weights", &Mover::weights);
    t.Field("calls", &Mover::calls);
    t.Field("clip", &Mover::clip);
    t.Field("spawn", &Mover::spawn);
    t.Field("next", &Mover::next);
    // The member is private; YM_REGISTRY_FRIEND in the class is there to let the registry reach
    // it.
    t.Field("secret", &Mover::secret_);
    t.Method("Halt", &Mover::Halt);
    t.Method("Add", &Mover::Add);
    t.Method("Scale", &Mover::Scale);
    t.Method("Rename", &Mover::Rename);
    t.AfterLoad([](Mover& m, std::string& error) {
        // Zero passes. NaN fails the comparison and is refused as well.
        if (m.speed >= 0) return true;
        error = "speed must not be negative";
        return false;
    });
});

YM_REGISTER(Clicker, [](auto& t) { t.Field("onClick", &Clicker::onClick); });

YM_REGISTER(Shape, [](auto& t) {
    t.Field("thickness", &Shape::thickness);
    t.Method("Thicken", &Shape::Thicken);
});

YM_REGISTER(Box, [](auto& t) {
    // Brings in Shape's thickness field and Thicken method, so a Box in a file can use both.
    Inherit<Shape>(t);
    t.Field("width", &Box::width);
});
