// SPDX-License-Identifier: MIT
#include "runtime/Arrays.h"
#include "runtime/Exception.h"
#include "runtime/Hashtable.h"
#include "runtime/String.h"
#include "runtime/Vector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lang;

namespace {

// The elements of a vector, as the texts of its strings.
std::vector<std::string> texts(const Vector& v)
{
    std::vector<std::string> out;
    for (int i = 0; i < v.size(); ++i)
        out.emplace_back(v.elementAs<String>(i)->view());
    return out;
}

// The message of the Exception a call throws, or "" when it throws none.
template <class F>
std::string thrown(F&& f)
{
    try {
        f();
    } catch (Exception* raised) {
        return std::string(adopt(raised)->toString().view());
    }
    return "";
}

using Texts = std::vector<std::string>;

} // namespace

TEST(VectorTest, SlotsMoveAndGrowAsDescribed)
{
    auto a = make<String>("a"), b = make<String>("b"), c = make<String>("c"), d = make<String>("d");
    Vector v(2);
    v.addElement(a.get());
    v.addElement(b.get());
    v.addElement(c.get());
    EXPECT_EQ(v.capacity(), 3);
    EXPECT_EQ(texts(v), (Texts { "a", "b", "c" }));
    EXPECT_EQ(a->refCount(), 2);

    v.removeElementAt(0);
    EXPECT_EQ(v.start(), 1);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(a->refCount(), 1);

    v.addElement(d.get()); // the end is used up: b, c move to the front
    EXPECT_EQ(v.start(), 0);
    EXPECT_EQ(v.capacity(), 3);
    EXPECT_EQ(texts(v), (Texts { "b", "c", "d" }));
}

TEST(VectorTest, GrowthSequence)
{
    auto x = make<String>("x");
    for (int initial : { 0, 1 }) {
        Vector v(initial);
        std::vector<int> capacities;
        for (int i = 0; i < 7; ++i) {
            v.addElement(x.get());
            capacities.push_back(v.capacity());
        }
        // Half again each time, at least one more: 0 or 1, then 2, 3, 4, 6, 9.
        EXPECT_EQ(capacities, (std::vector<int> { 1, 2, 3, 4, 6, 6, 9 })) << initial;
    }
    EXPECT_EQ(x->refCount(), 1);
}

TEST(VectorTest, InsertAndRemoveInEitherHalf)
{
    Vector v(4);
    for (const char* t : { "a", "b", "c", "d", "e" }) {
        auto s = make<String>(t);
        v.addElement(s.get());
    }
    auto x = make<String>("x"), y = make<String>("y"), z = make<String>("z");
    v.insertElementAt(x.get(), 5); // at count: appends
    v.insertElementAt(y.get(), 1);
    v.insertElementAt(z.get(), 0);
    EXPECT_EQ(texts(v), (Texts { "z", "a", "y", "b", "c", "d", "e", "x" }));
    v.removeElementAt(2); // front half
    v.removeElementAt(5); // back half
    EXPECT_EQ(texts(v), (Texts { "z", "a", "b", "c", "d", "x" }));
    v.removeElementAt(0);
    v.insertElementAt(y.get(), 1); // front half with a free slot before it
    EXPECT_EQ(texts(v), (Texts { "a", "y", "b", "c", "d", "x" }));

    EXPECT_EQ(thrown([&] { v.insertElementAt(x.get(), v.size() + 1); }), "Index out of bounds");
    EXPECT_EQ(thrown([&] { v.insertElementAt(x.get(), -1); }), "Index out of bounds");
    EXPECT_EQ(thrown([&] { v.removeElementAt(-1); }), "Index out of range");
    EXPECT_EQ(thrown([&] { v.elementAt(v.size()); }), "Index out of range");
    EXPECT_EQ(texts(v).size(), 6u); // unchanged by the failures
    EXPECT_EQ(x->refCount(), 2);    // and no reference taken by the failed insert
}

TEST(VectorTest, IndexOfAndRemoveElementUseEquals)
{
    Vector v;
    auto one = make<String>("same"), two = make<String>("same"), other = make<String>("nope");
    v.addElement(one.get());
    v.addElement(two.get());
    String probe("same");
    EXPECT_EQ(v.indexOf(&probe), 0);
    EXPECT_EQ(v.indexOf(other.get()), -1);
    EXPECT_TRUE(v.removeElement(&probe));
    EXPECT_EQ(v.elementAt(0), two.get());
    EXPECT_FALSE(v.removeElement(other.get()));
    v.removeAllElements();
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(two->refCount(), 1);
}

TEST(HashtableTest, RehashesPastHalfLoadAndKeepsDuplicatePairs)
{
    Hashtable table;
    EXPECT_EQ(table.bucketCount(), 100);
    std::vector<Ref<String>> keys;
    for (int i = 0; i < 50; ++i) {
        keys.push_back(make<String>(i));
        table.put(keys.back().get(), keys.back().get());
    }
    EXPECT_EQ(table.bucketCount(), 100); // 2 x 50 is not above 100
    auto extra = make<String>("fifty-one");
    table.put(extra.get(), extra.get());
    EXPECT_EQ(table.bucketCount(), 204);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(table.get(keys[i].get()), keys[i].get());
    // String keys are copied: the table holds the copies, the values stay shared.
    EXPECT_EQ(keys[0]->refCount(), 2);

    auto k = make<String>("k"), v1 = make<String>("v1"), v2 = make<String>("v2");
    Hashtable dup;
    dup.put(k.get(), v1.get());
    dup.put(k.get(), v2.get());
    EXPECT_EQ(dup.get(k.get()), v2.get()); // the newer pair heads the chain
    dup.remove(k.get());
    EXPECT_TRUE(dup.containsKey(k.get()));
    EXPECT_EQ(dup.get(k.get()), v1.get());
    String upper("K");
    EXPECT_FALSE(dup.containsKey(&upper));
    EXPECT_EQ(v2->refCount(), 1);

    // The newer pair stays in front when the table grows (found by fuzzing
    // the resource file reader: a rehash used to reverse every chain).
    Hashtable growing;
    std::vector<Ref<String>> values;
    for (int i = 0; i < 120; ++i) {
        values.push_back(make<String>(i));
        growing.put(k.get(), values.back().get());
        ASSERT_EQ(growing.get(k.get()), values.back().get()) << "after " << i + 1 << " pairs";
    }
}

namespace {
class FixedHash : public Object {
    LANG_CLASS(FixedHash, Object)
    explicit FixedHash(int32_t h)
        : h_(h)
    {
    }
    int32_t hashCode() const override { return h_; }

private:
    int32_t h_;
};
} // namespace

TEST(HashtableTest, NegativeHashesAndEnumeration)
{
    Hashtable table;
    auto negative = make<FixedHash>(-7), positive = make<FixedHash>(7);
    auto value = make<String>("v");
    table.put(negative.get(), value.get());
    table.put(positive.get(), value.get());
    EXPECT_EQ(table.get(negative.get()), value.get());
    EXPECT_EQ(table.get(positive.get()), value.get());

    // Both land in bucket 7; the later put heads the chain.
    auto keys = table.keys();
    ASSERT_TRUE(keys->hasMoreElements());
    EXPECT_EQ(keys->nextElement(), positive.get());
    EXPECT_EQ(keys->nextElement(), negative.get());
    EXPECT_FALSE(keys->hasMoreElements());
    EXPECT_EQ(negative->refCount(), 3); // caller, table, enumeration
    keys = nullptr;
    table.clear();
    EXPECT_EQ(negative->refCount(), 1);
    EXPECT_EQ(value->refCount(), 1);
    EXPECT_EQ(table.bucketCount(), 100);
}

TEST(ArraysTest, SetLengthKeepsTheFrontAndZeroesTheRest)
{
    IntArray a(2);
    a[0] = 5;
    a[1] = 6;
    a.setLength(3);
    EXPECT_EQ(a[0], 5);
    EXPECT_EQ(a[1], 6);
    EXPECT_EQ(a[2], 0);
    a.setLength(1);
    EXPECT_EQ(a.length(), 1);
    EXPECT_EQ(a[0], 5);

    auto s = make<String>("kept");
    {
        StringArray strings(2);
        strings.set(0, s.get());
        StringArray copy;
        copy.copyFrom(strings);
        EXPECT_EQ(copy.at(0), s.get());
        EXPECT_EQ(copy.at(1), nullptr);
        EXPECT_TRUE(copy.isInstanceOf("ObjectArray"));
        EXPECT_TRUE(copy.isInstanceOf("StringArray"));
    }
    EXPECT_EQ(s->refCount(), 1); // arrays neither take nor drop references
}
