/*
 * Checks the structures that Ri calls build in the scene state: solid trees, primitive blocks with
 * their light and ray groups, instances and registered names. A Begin call makes its solid or
 * group the current one, later calls attach to it, and the matching End restores the enclosing
 * one, so the order of calls decides where things land. Calls out of order must report one message
 * and clear the open-block flags, while null handles are ignored silently. The tests compare node
 * and group pointers directly, since sharing and identity matter as much as content.
 */
#include "render/core/render_context.h"
#include "render/scene/scene.h"
#include "support/render_fixture.h"

#include <functional>

namespace {

using SceneTest = testing_support::RenderTest;

fotrel::SceneState &scene() { return fotrel::render_context().scene; }

// Creating a primitive does not make it visible: outside a solid it joins no group until
// RiSolidInstance or RiPrimitiveBegin is called on it.
SceneNode *unit_sphere() { return RiPrimitive("sphere", RI_NULL); }

// A node holds two children. When another operand arrives, the present pair moves into a new node
// on the left and the newcomer goes to the right, so the handle from RiSolidBegin stays the root
// however many operands follow.
TEST_F(SceneTest, ThirdChildSplitsTheSolidIntoALeftLeaningChain)
{
    SceneNode *solid = RiSolidBegin("union");
    // Declarators are initialised from left to right, so the spheres enter the solid in the order
    // a, b, c, d.
    SceneNode *a = unit_sphere(), *b = unit_sphere(), *c = unit_sphere(), *d = unit_sphere();
    RiSolidEnd();
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->type, NODE_UNION | NODE_OPENED);
    // union(union(union(a, b), c), d)
    EXPECT_EQ(solid->right, d);
    SceneNode *abc = solid->left;
    EXPECT_EQ(abc->type, NODE_UNION); // split nodes are not marked as opened
    // The split node points to the solid's own attribute record instead of getting a separate one.
    EXPECT_EQ(abc->attributes, solid->attributes);
    EXPECT_EQ(abc->right, c);
    EXPECT_EQ(abc->left->left, a);
    EXPECT_EQ(abc->left->right, b);
    EXPECT_EQ(scene().objects, solid); // only the solid is a top-level object
    EXPECT_EQ(solid->next, nullptr);
    EXPECT_EQ(scene().current_solid, nullptr);
}

TEST_F(SceneTest, SolidTypesAndNesting)
{
    // Type names are matched with regard to case: "Union" gives type 0, just like the unknown
    // "group".
    const struct {
        const char *name;
        short type;
    } cases[] = {{"primitive", NODE_PRIMITIVE_SOLID}, {"union", NODE_UNION}, {"difference", NODE_DIFFERENCE},
                 {"intersection", NODE_INTERSECTION}, {"group", 0},          {"Union", 0}};
    for (const auto &c : cases) {
        SceneNode *solid = RiSolidBegin(c.name);
        RiSolidEnd();
        // RiSolidEnd does not take NODE_OPENED away again, and a solid with type 0 carries it too.
        EXPECT_EQ(solid->type, c.type | NODE_OPENED) << c.name;
    }

    const float box[6] = {-1, 1, -1, 1, -1, 1};
    SceneNode *outer = RiSolidBegin("difference");
    // Called after RiSolidBegin, yet the bound must show up in outer->attributes, so the node
    // refers to the record that is current inside its block.
    RiBound(box);
    SceneNode *inner = RiSolidBegin("union"); // inherits the record, but not the bound
    EXPECT_EQ(scene().current_solid, inner);
    RiSolidEnd();
    EXPECT_EQ(scene().current_solid, outer);
    RiSolidEnd();
    EXPECT_EQ(inner->parent, outer);
    EXPECT_EQ(outer->left, inner);
    EXPECT_NE(outer->attributes->bound, nullptr);
    EXPECT_EQ(inner->attributes->bound, nullptr);
    EXPECT_EQ(fotrel::render_context().transforms.used, 0); // solids push and pop attributes
}

TEST_F(SceneTest, InstancesAndBlockGroups)
{
    SceneNode *object = unit_sphere();
    // An empty light will do, because only its address is compared.
    t_raylight light{};
    RiPrimitiveBegin(object);
    SceneGroup *block = object->group;
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(scene().current_group, block);
    EXPECT_EQ(scene().scene_group.instances->object, object); // visible

    // From here to RiLightEnd the light group is current, so the instance goes there and not into
    // the block's group.
    SceneGroup *first_light = RiLightBegin(&light);
    RiSolidInstance(object); // a shadow caster of this light
    RiLightEnd();
    SceneGroup *reflect = RiReflectBegin(object);
    RiReflectEnd();
    // Opened between the reflect and refract groups, so that call order alone cannot explain the
    // chain checked below.
    SceneGroup *second_light = RiLightBegin(&light);
    RiLightEnd();
    SceneGroup *refract = RiRefractBegin(object);
    RiRefractEnd();
    SceneGroup *diffuse = RiDiffuseBegin(object);
    RiDiffuseEnd();
    EXPECT_EQ(scene().current_group, block);
    RiPrimitiveEnd();
    EXPECT_EQ(scene().current_group, &scene().scene_group);
    EXPECT_TRUE(recorder.messages().empty());

    // Reflect, refract and diffuse groups newest first, then the light groups oldest first.
    std::vector<SceneGroup *> chain;
    // Traced: reflect goes in front of first_light, second_light is appended at the end, then
    // refract and finally diffuse take the head.
    for (SceneGroup *g = block->chain; g; g = g->next)
        chain.push_back(g);
    EXPECT_EQ(chain, (std::vector<SceneGroup *>{diffuse, refract, reflect, first_light, second_light}));
    EXPECT_EQ(first_light->kind, GROUP_LIGHT);
    EXPECT_EQ(first_light->light, &light);
    EXPECT_EQ(first_light->instances->object, object);
    EXPECT_EQ(reflect->kind, GROUP_REFLECT);
    EXPECT_EQ(refract->kind, GROUP_REFRACT);
    EXPECT_EQ(diffuse->kind, GROUP_DIFFUSE);
    EXPECT_EQ(diffuse->object, object);
}

// A light group declared outside a block can be used inside one through RiLightInstance. The block
// gets a group node of its own, as a node has only one next link, while the light and the list of
// casters are shared with the declared group.
TEST_F(SceneTest, SharedGroupsAndFreeLights)
{
    t_raylight light{};
    SceneNode *caster = unit_sphere(), *object = unit_sphere();
    SceneGroup *declared = RiLightBegin(&light); // outside a block: kept for RiLightInstance
    RiSolidInstance(caster);
    RiLightEnd();
    EXPECT_EQ(scene().free_groups, declared);
    EXPECT_EQ(scene().scene_group.instances, nullptr); // the caster went to the light group

    RiPrimitiveBegin(object);
    RiLightInstance(declared);
    RiRayNest(3); // not above the global limit of 0
    RiPrimitiveEnd();
    SceneGroup *shared = object->group->chain;
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared, declared);
    EXPECT_EQ(shared->kind, GROUP_LIGHT);
    EXPECT_EQ(shared->light, &light);
    EXPECT_EQ(shared->instances, declared->instances);
    EXPECT_EQ(object->group->depth, 0);

    RiRayNest(5); // outside any block: the global limit
    EXPECT_EQ(fotrel::render_context().global_ray_depth, 5);
    SceneNode *other = unit_sphere();
    RiPrimitiveBegin(other);
    RiRayNest(2); // the block's group and its instance
    EXPECT_EQ(other->group->depth, 2);
    EXPECT_EQ(scene().scene_group.instances->depth, 2);
    // The request is cut to the global limit: min(9, 5) = 5.
    RiRayNest(9);
    EXPECT_EQ(other->group->depth, 5);
    RiPrimitiveEnd();
}

// Each case runs in a fresh context and must produce exactly one message, whatever Begin calls
// succeeded before the wrong one.
TEST_F(SceneTest, OrderErrorsReportClearTheFlagsAndCreateNothing)
{
    t_raylight light{};
    SceneNode *object = unit_sphere();
    struct Case {
        const char *name;
        std::function<void()> steps;
        const char *message;
    };
    // The lambdas capture object by reference, so they use the sphere that the loop creates for
    // their own case, not the one made above.
    const Case cases[] = {
        {"primitive begin twice",
         [&] {
             RiPrimitiveBegin(object);
             RiPrimitiveBegin(object);
         },
         "RiPrimitiveEndの前にRiPrimitiveBeginを指定した"},
        {"light begin twice",
         [&] {
             RiLightBegin(&light);
             RiLightBegin(&light);
         },
         "RiLightEndの前にRiLightBeginを指定した"},
        {"light end alone", [&] { RiLightEnd(); }, "RiLightBeginの前にRiLightEndを指定した"},
        {"reflect outside a block", [&] { RiReflectBegin(object); }, "RiPrimitiveBeginの前にRiReflectBeginを指定した"},
        {"refract outside a block", [&] { RiRefractBegin(object); }, "RiPrimitiveBeginの前にRiRefractBeginを指定した"},
        {"diffuse outside a block", [&] { RiDiffuseBegin(object); }, "RiPrimitiveBeginの前にRiDiffuseBeginを指定した"},
        {"reflect twice",
         [&] {
             RiPrimitiveBegin(object);
             RiReflectBegin(object);
             RiReflectBegin(object);
         },
         "RiReflectEndの前にRiReflectBeginを指定した"},
        {"refract twice",
         [&] {
             RiPrimitiveBegin(object);
             RiRefractBegin(object);
             RiRefractBegin(object);
         },
         "RiRefractEndの前にRiRefractBeginを指定した"},
        {"diffuse twice",
         [&] {
             RiPrimitiveBegin(object);
             RiDiffuseBegin(object);
             RiDiffuseBegin(object);
         },
         "RiDiffuseEndの前にRiDiffuseBeginを指定した"},
        {"reflect end alone", [&] { RiReflectEnd(); }, "RiReflectBeginの前にRiReflectEndを指定した"},
        {"refract end alone", [&] { RiRefractEnd(); }, "RiRefractBeginの前にRiRefractEndを指定した"},
        {"diffuse end alone", [&] { RiDiffuseEnd(); }, "RiDiffuseBeginの前にRiDiffuseEndを指定した"},
        {"radiosity at top level", [&] { RiRadiosity(4, 1); }, "RiRadiosityの指定場所が無効です"},
        {"radiosity in a bare block",
         [&] {
             // An open primitive block is not enough for RiRadiosity; the later radiosity test
             // succeeds with a reflect group open inside the block.
             RiPrimitiveBegin(object);
             RiRadiosity(4, 1);
         },
         "RiRadiosityの指定場所が無効です"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RiBegin(nullptr);
        // Created after RiBegin, so that the node belongs to the scene under test.
        object = unit_sphere();
        recorder.clear();
        c.steps();
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.message});
        // An error also closes blocks that were opened correctly: after the second RiReflectBegin,
        // the primitive flag is gone along with the reflect flag.
        EXPECT_EQ(scene().block_flags, 0u);
        EXPECT_EQ(RiStatus(), -1);
    }
}

TEST_F(SceneTest, FailedBeginReturnsNullAndNullHandlesDoNothing)
{
    SceneNode *object = unit_sphere();
    EXPECT_EQ(RiReflectBegin(object), nullptr);
    // Drops the order error from the call above, so that the final check covers the null handles
    // alone.
    recorder.clear();
    EXPECT_EQ(RiSolidInstance(nullptr), nullptr);
    EXPECT_EQ(RiLightBegin(nullptr), nullptr);
    EXPECT_EQ(RiReflectBegin(nullptr), nullptr);
    // A null object opens no block, which is why no RiPrimitiveEnd follows and block_flags stays
    // 0.
    RiPrimitiveBegin(nullptr);
    RiLightInstance(nullptr);
    RiAttributeInstance(nullptr);
    EXPECT_EQ(scene().block_flags, 0u);
    EXPECT_EQ(scene().scene_group.instances, nullptr);
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(SceneTest, RadiosityAndAttributeInstanceInsideTheirBlocks)
{
    SceneNode *object = unit_sphere();
    // The record stays usable after RiAttributeEnd; RiAttributeInstance later makes the block's
    // object point to this same record.
    GraphicsState *glass = RiAttributeBegin();
    RiAttributeEnd();
    RiPrimitiveBegin(object);
    RiAttributeInstance(glass);
    SceneGroup *reflect = RiReflectBegin(object);
    RiRadiosity(4, 2.5f);
    RiReflectEnd();
    RiPrimitiveEnd();
    EXPECT_EQ(object->attributes, glass);
    // Stops here on null, because the checks below dereference the pointer.
    ASSERT_NE(reflect->radiosity, nullptr);
    EXPECT_EQ(reflect->radiosity->mode, 4);
    EXPECT_EQ(reflect->radiosity->value, 2.5f);
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(SceneTest, InstancesRecordTheAmbientLightsOfTheirMoment)
{
    t_raylight ambient{};
    // Set before RiSolidInstance, because the instance takes the head of the list as it stands at
    // the time of the call.
    fotrel::render_context().shaders.ambient_lights = &ambient;
    SceneInstance *instance = RiSolidInstance(unit_sphere());
    EXPECT_EQ(instance->ambient_lights, &ambient);
}

TEST_F(SceneTest, NamesAreCopiedAndReplaced)
{
    int a = 0, b = 0;
    char name[] = "x";
    const char *stored = RiRegistName(name, &a);
    // Changing the caller's buffer must not touch the stored key: "x" is still found afterwards
    // and "y" is not.
    name[0] = 'y';
    EXPECT_STREQ(stored, "x");
    EXPECT_EQ(RiGetName("x"), &a);
    EXPECT_EQ(RiRegistName("x", &b), stored); // the same entry
    EXPECT_EQ(RiGetName("x"), &b);
    EXPECT_EQ(RiGetName("X"), nullptr);
    EXPECT_EQ(RiGetName("y"), nullptr);
    int entries = 0;
    // The lookups above would also succeed if a second entry hid the first; the count shows that
    // the object was replaced within one entry.
    for (NamedObject *entry = scene().names; entry; entry = entry->next)
        ++entries;
    EXPECT_EQ(entries, 1);
    // A new RiBegin starts with no registered names.
    RiBegin(nullptr);
    EXPECT_EQ(RiGetName("x"), nullptr);
}

} // namespace
