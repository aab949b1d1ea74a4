/*
 * Checks that a list of fields can be written to JSON by name and is visited in the order given.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Fields.h"

namespace {

struct Base {
    int inherited = 3;
};

class Sample : public Base {
  public:
    int Count() const { return count_; }
    std::string Name() const { return "sample"; }
    nlohmann::json Dump() const {
        nlohmann::json out = {{"kept", true}};
        // The list mixes data members, an inherited one and const getters. It is written inside
        // the class because it names the private count_.
        engine::DumpFields(out, *this,
                           VX_FIELDS(Sample, count_, ratio, tags, inherited, Count, Name));
        // A field can also be a name with a function, for a value no member holds: 7 * 2 = 14
        // here. This second dump adds to out and keeps the earlier keys.
        engine::DumpFields(
            out, *this,
            std::tuple{engine::Field{"twice", [](const Sample& s) { return s.count_ * 2; }}});
        return out;
    }

    float ratio = 0.5f;
    std::vector<std::string> tags{"a", "b"};

  private:
    int count_ = 7;
};

TEST(Fields, DumpWritesEachMemberUnderItsOwnNameAndKeepsWhatWasThere) {
    nlohmann::json expected = {{"kept", true},       {"count_", 7},    {"ratio", 0.5f},
                               {"tags", {"a", "b"}}, {"inherited", 3}, {"Count", 7},
                               {"Name", "sample"},   {"twice", 14}};
    EXPECT_EQ(Sample().Dump(), expected);
}

TEST(Fields, ListsVisitTheirFieldsInTheOrderWritten) {
    struct Row {
        int a = 0, b = 0, c = 0;
    };
    std::string order;
    // c, a, b differs from the declaration order, so visiting by layout would give "abc".
    engine::ForEachField(VX_FIELDS(Row, c, a, b), [&](const auto& field) { order += field.name; });
    EXPECT_EQ(order, "cab");
}

}  // namespace
