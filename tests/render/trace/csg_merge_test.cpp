// The one-pass merge of two event lists gives the events, their order, their deltas and the
// counts of the merge by insertion, ties of distance included.
#include "render/trace/trace_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using fotrel::t_csg;

struct Event {
    float distance;
    short delta;
};

// Two copies of the same pair of lists, one for each merge.
struct Lists {
    std::vector<t_csg> storage;
    t_csg *a = nullptr, *b = nullptr;

    Lists(const std::vector<Event> &first, const std::vector<Event> &second)
    {
        storage.reserve(first.size() + second.size());
        a = link(first);
        b = link(second);
    }

    t_csg *link(const std::vector<Event> &events)
    {
        t_csg *head = nullptr, **tail = &head;
        for (const Event &event : events) {
            storage.push_back({nullptr, EVENT_ENTRY, event.delta, 7, event.distance, {}});
            *tail = &storage.back();
            tail = &storage.back().next;
        }
        return head;
    }
};

// The merged list as the positions of its events in the input, their deltas and counts.
struct Outcome {
    std::vector<int> order;
    std::vector<short> deltas, counts;
    bool operator==(const Outcome &) const = default;
};

Outcome outcome(const Lists &lists, const t_csg *merged)
{
    Outcome result;
    for (const t_csg *event = merged; event; event = event->next) {
        result.order.push_back(static_cast<int>(event - lists.storage.data()));
        result.deltas.push_back(event->delta);
        result.counts.push_back(event->count);
    }
    return result;
}

Outcome merged(short type, const std::vector<Event> &a, const std::vector<Event> &b, bool by_insertion)
{
    Lists lists(a, b);
    t_csg *result =
        by_insertion ? fotrel::merge_by_insertion(type, lists.a, lists.b) : fotrel::merge(type, lists.a, lists.b);
    return outcome(lists, result);
}

constexpr short Types[] = {NODE_UNION, NODE_INTERSECTION, NODE_DIFFERENCE, NODE_PRIMITIVE_SOLID};

TEST(CsgMerge, TiesKeepTheOrderOfInsertion)
{
    const float nan = std::nanf("");
    struct Case {
        const char *name;
        std::vector<Event> a, b;
    };
    const Case cases[] = {
        {"disjoint", {{1, +1}, {2, -1}}, {{3, +1}, {4, -1}}},
        {"touching", {{1, +1}, {2, -1}}, {{2, +1}, {3, -1}}},
        {"same interval", {{1, +1}, {2, -1}}, {{1, +1}, {2, -1}}},
        {"a surface: exit before entry", {{2, -1}, {2, +1}}, {{1, +1}, {3, -1}}},
        {"ties within both", {{1, +1}, {1, +1}, {5, -1}, {5, -1}}, {{1, +1}, {5, -1}, {5, +1}, {9, -1}}},
        {"half spaces to the far end", {{1, +1}, {1e30f, -1}}, {{2, +1}, {1e30f, -1}}},
        {"one list empty", {{1, -1}, {1, +1}, {4, -1}}, {}},
        {"out of order", {{3, +1}, {1, -1}}, {{2, +1}, {2, -1}}},
        {"not a number", {{1, +1}, {nan, -1}}, {{nan, +1}, {2, -1}}},
    };
    for (const Case &c : cases)
        for (short type : Types)
            EXPECT_EQ(merged(type, c.a, c.b, false), merged(type, c.a, c.b, true)) << c.name << ", type " << type;
}

// Lists with their distances drawn from a few values, so that most merges meet ties.
TEST(CsgMerge, RandomListsWithTies)
{
    std::mt19937 random(12345);
    auto list = [&random] {
        std::vector<Event> events;
        const int count = std::uniform_int_distribution<int>(0, 6)(random);
        float distance = 0;
        for (int i = 0; i < count; ++i) {
            distance += static_cast<float>(std::uniform_int_distribution<int>(0, 1)(random));
            events.push_back({distance, static_cast<short>(random() % 2 ? 1 : -1)});
        }
        return events;
    };
    int tied = 0; // trials where both lists have an event at the same distance
    for (int trial = 0; trial < 4000; ++trial) {
        const std::vector<Event> a = list(), b = list();
        const short type = Types[trial % 4];
        ASSERT_EQ(merged(type, a, b, false), merged(type, a, b, true)) << "trial " << trial;
        bool tie = false;
        for (const Event &x : a)
            for (const Event &y : b)
                tie = tie || x.distance == y.distance;
        tied += tie;
    }
    EXPECT_GT(tied, 1000);
}

// A long union or primitive solid skips the merge of an operand the ray misses when what it has
// merged so far has no two events at one distance: such a merge gives that list back unchanged.
TEST(CsgMerge, MergingNothingKeepsAMergedListWithoutTies)
{
    std::mt19937 random(777);
    int strict = 0, turned = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<Event> a, b;
        for (std::vector<Event> *list : {&a, &b}) {
            float distance = static_cast<float>(random() % 3);
            for (int i = 0, count = static_cast<int>(random() % 5); i < count; ++i) {
                list->push_back({distance, static_cast<short>(random() % 2 ? 1 : -1)});
                distance += static_cast<float>(random() % 3);
            }
        }
        const short type = trial % 2 ? NODE_UNION : NODE_PRIMITIVE_SOLID;
        Lists lists(a, b);
        t_csg *once = fotrel::merge(type, lists.a, lists.b);
        const Outcome before = outcome(lists, once);
        bool ties = false;
        for (const t_csg *event = once; event && event->next; event = event->next)
            ties = ties || event->distance == event->next->distance;
        const Outcome after = outcome(lists, fotrel::merge_by_insertion(type, once, nullptr));
        if (!ties) {
            ASSERT_EQ(after, before) << "trial " << trial;
            strict += !before.order.empty();
        } else {
            turned += after.order != before.order;
        }
    }
    EXPECT_GT(strict, 500);
    EXPECT_GT(turned, 50); // with ties the merge is not a no-op: the check is needed
}

} // namespace
