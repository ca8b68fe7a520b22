/*
 * Checks how an object's children become a course of points and how a walker turns and moves along
 * it. The tests build a course, let RebuildPath collect its points, attach a walker to it and step
 * the world, then read back the walker's position, rotation and current index. RebuildPath has to
 * be called after the children are in place, because stepping the world leaves the stored list as
 * it is. A walker's index refers to that list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "presentation/editor_path_create.h"
#include "presentation/move_on_editor_path.h"

using namespace ym;

namespace {

class PathFollowerTest : public ::testing::Test {
protected:
    void SetUp() override { world.NewScene("Test"); }

    // A course of points at the given positions, rebuilt as the level tools do.
    EditorPathCreate* Course(const std::vector<Vec3>& points) {
        GameObject* root = world.CreateObject("Course");
        for (size_t i = 0; i < points.size(); ++i)
            world.CreateObject("P" + std::to_string(i), &root->transform())->transform().set_position(points[i]);
        auto* course = root->AddComponent<EditorPathCreate>();
        course->RebuildPath();
        return course;
    }
    MoveOnEditorPath* Follower(EditorPathCreate* course, const Vec3& at, float speed) {
        GameObject* o = world.CreateObject("Walker");
        o->transform().set_position(at);
        auto* f = o->AddComponent<MoveOnEditorPath>();
        f->pathToFollow = course;
        f->speed = speed;
        return f;
    }
    void Step(int n = 1) {
        // Each frame lasts exactly one fixed step, so a count of steps translates directly into a
        // distance: speed times 0.02 s for each.
        for (int i = 0; i < n; ++i) world.Frame(world.fixed_delta_time());
    }
    static std::vector<std::string> Names(const EditorPathCreate& c) {
        std::vector<std::string> out;
        // A destroyed point stays visible in the result as "<gone>" and does not shift the names
        // after it.
        for (auto& p : c.path_objs) out.push_back(p ? p->name() : "<gone>");
        return out;
    }

    World world;
};

TEST_F(PathFollowerTest, RebuildTakesTheWholeSubtreeDepthFirstWithoutThePathObject) {
    GameObject* root = world.CreateObject("Course");
    GameObject* a = world.CreateObject("A", &root->transform());
    world.CreateObject("A1", &a->transform());
    // Inactive, yet still expected among the points.
    world.CreateObject("A2", &a->transform())->SetActive(false);
    GameObject* b = world.CreateObject("B", &root->transform());
    world.CreateObject("B1", &b->transform());
    auto* course = root->AddComponent<EditorPathCreate>();
    course->path_objs.emplace_back(b);  // a stale list goes
    course->RebuildPath();
    EXPECT_EQ(Names(*course), (std::vector<std::string>{"A", "A1", "A2", "B", "B1"}));
    // One more than the five points: the subtree has six objects when the root is counted.
    EXPECT_EQ(course->theArray.size(), 6u);
    EXPECT_EQ(course->rayColor, Color::white());

    // At run time the stored list stands: a new child is no point of the course.
    world.CreateObject("C", &root->transform());
    Step(3);
    EXPECT_EQ(course->point_count(), 5);
}

TEST_F(PathFollowerTest, APointCountsAsReachedOnTheStepAfterComingWithinReach) {
    // 10 m/s over 0.02 s steps: 0.2 m a step, from 1.5 m away with reach 1.
    EditorPathCreate* course = Course({{0, 0, 1.5f}, {0, 0, 10}});
    MoveOnEditorPath* f = Follower(course, Vec3(0), 10.0f);
    struct Expect {
        float z;
        int id;
    };
    // Measured before each move: 1.5, 1.3, 1.1 (not reached), then 0.9 (reached).
    for (Expect e : {Expect{0.2f, 0}, Expect{0.4f, 0}, Expect{0.6f, 0}, Expect{0.8f, 1}, Expect{1.0f, 1}}) {
        Step();
        EXPECT_NEAR(f->transform().position().z, e.z, 1e-4f);
        EXPECT_EQ(f->CurretWayPointID, e.id) << "at z " << e.z;
    }
}

TEST_F(PathFollowerTest, WithoutSpeedItTurnsInPlaceAndMovesOnFromAPointWithinReach) {
    EditorPathCreate* course = Course({{0, 0, 0.5f}, {10, 0, 0.5f}});
    MoveOnEditorPath* f = Follower(course, Vec3(0), 0.0f);
    f->rotationSpeed = 50.0f;  // a full turn in one step (factor 1)
    // The first point is 0.5 m away and within reach, so this step turns the walker towards it and
    // advances the index without any movement.
    Step();
    EXPECT_EQ(f->CurretWayPointID, 1);
    EXPECT_TRUE(math::Approximately(f->transform().position(), Vec3(0)));
    EXPECT_LT(math::Angle(f->transform().rotation(), math::LookRotation({0, 0, 1})), 0.1f);
    Step();
    EXPECT_LT(math::Angle(f->transform().rotation(), math::LookRotation({10, 0, 0.5f})), 0.1f);
    EXPECT_EQ(f->CurretWayPointID, 1);  // 10 m away: not reached
    // The turn is a slerp by step * rotationSpeed, not a snap.
    f->rotationSpeed = 5.0f;  // factor 0.1
    // Makes the point straight ahead the goal again, while the walker still faces almost along +X.
    f->CurretWayPointID = 0;
    Quat before = f->transform().rotation();
    Step();
    float total = math::Angle(before, math::LookRotation({0, 0, 0.5f}));
    // The whole turn is about 87 degrees, so one step at factor 0.1 covers about 8.7.
    EXPECT_NEAR(math::Angle(before, f->transform().rotation()), 0.1f * total, 0.05f);
}

TEST_F(PathFollowerTest, AfterTheLastPointItHeadsBackToTheFirstAndASinglePointHoldsIt) {
    EditorPathCreate* loop = Course({{0, 0, 100}, {0, 0, 0.5f}});
    MoveOnEditorPath* f = Follower(loop, Vec3(0), 5.0f);
    // Starts on the last point, 0.5 m away, so the first step reaches it and the index wraps to 0.
    f->CurretWayPointID = 1;
    Step();
    EXPECT_EQ(f->CurretWayPointID, 0);
    Step(50);
    // At 0.1 m a step the walker has gone about 5 m. Being beyond 1 shows that it passed the near
    // point instead of stopping there.
    EXPECT_GT(f->transform().position().z, 1.0f);  // on its way to the far first point

    EditorPathCreate* single = Course({{3, 0, 0}});
    MoveOnEditorPath* g = Follower(single, Vec3(0), 5.0f);
    // 100 steps would carry it 10 m, but the point is 3 m away, so it has to stop there without
    // overshooting.
    Step(100);
    EXPECT_TRUE(math::Approximately(g->transform().position(), Vec3(3, 0, 0)));
    EXPECT_EQ(g->CurretWayPointID, 0);
}

TEST_F(PathFollowerTest, NoCourseOrAnIndexOutOfRangeNeverFaults) {
    // Created before the other follower, which is what the Instance check at the end depends on.
    MoveOnEditorPath* lost = Follower(nullptr, Vec3(1, 2, 3), 5.0f);
    EditorPathCreate* course = Course({{0, 0, 5}});
    MoveOnEditorPath* f = Follower(course, Vec3(0), 5.0f);
    f->CurretWayPointID = 7;
    Step(5);
    EXPECT_TRUE(math::Approximately(lost->transform().position(), Vec3(1, 2, 3)));
    // The course has a single point, so 7 has to fall back to 0, and the walker then sets off
    // towards it.
    EXPECT_EQ(f->CurretWayPointID, 0);
    EXPECT_GT(f->transform().position().z, 0.0f);
    EXPECT_EQ(MoveOnEditorPath::Instance(), lost);  // the first follower in the scene
}

}  // namespace
