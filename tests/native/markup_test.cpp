// Tests of the markup reader: the index rules of GetElement, the integer readers, and that
// the linear ElementList walk gives exactly what GetElement gives ordinal by ordinal, on a
// table of awkward texts and on generated documents.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "doc/markup.h"

namespace {

// One lookup row. index_after is what GetElement leaves in the index it was given. text may be
// null.
struct LookupCase {
    const char* text;  // may be null
    const char* name;
    int32_t index;
    const char* content;
    int32_t index_after;
};

TEST(GetElement, IndexRules) {
    const LookupCase cases[] = {
        // Only '>' or a blank may follow the name.
        {"<items><item>A</item></items>", "item", 0, "A", 0},
        {"<text/>", "text", 0, "", -1},
        {"<text >a</text>", "text", 0, "a", 0},
        {"<text class=1>a</text>", "text", 0, "a", 0},
        {"<text\tclass=1>a</text>", "text", 0, "", -1},
        {"<text\n>a</text>", "text", 0, "", -1},
        // Ordinals and what the index says afterwards.
        {"<a>1</a><a>2</a>", "a", 0, "1", 0},
        {"<a>1</a><a>2</a>", "a", 1, "2", 1},
        {"<a>1</a><a>2</a>", "a", 2, "", 1},
        {"<a>1</a><a>2</a>", "a", 7, "", 1},
        {"<a>1</a><a>2</a>", "a", -3, "1", -3},
        {"<b>1</b>", "a", 0, "", -1},
        {"", "a", 0, "", -1},
        {nullptr, "a", 0, "", -1},
        {nullptr, "a", 5, "", -1},
        // Unclosed elements and a missing '>'.
        {"<a>open", "a", 0, "", -1},
        {"<a>1</a><a>open", "a", 1, "", 0},
        {"<a>1</a><a ", "a", 1, "", 0},
        {"<a ", "a", 0, "", -1},
        {"<a>x", "a", 3, "", 0},
        {"<a>1</a><a>2</a>", "a", INT32_MIN, "1", INT32_MIN},
        {"<a>", "a", INT32_MIN, "", -1},
        // The first closing tag of the name ends the element, nested or not.
        {"<a>x<a>y</a>z</a>", "a", 0, "x<a>y", 0},
        {"<a>x<a>y</a>z</a>", "a", 1, "y", 1},
        {"<a>x<a>y</a>z</a>", "a", 2, "", 1},
        {"<a><b>1</b><b>2</b></a>", "b", 1, "2", 1},
        {"<a></a>", "a", 0, "", 0},
        {"<a x='>'>v</a>", "a", 0, "'>v", 0},
        {"</a><a>v</a>", "a", 0, "v", 0},
        {"<a>v</a >", "a", 0, "", -1},
        {"<aa>1</aa><a>2</a>", "a", 0, "2", 0},
        // The closing tag is looked for after the opening tag's '>', not inside it.
        {"<a </a>>v</a>", "a", 0, ">v", 0},
        {"<a>></a>", "a", 0, ">", 0},
        // Non-ASCII bytes are ordinary text.
        {"<a>R\xEEga</a>", "a", 0, "R\xEEga", 0},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " / " + c.name + " / " +
                     std::to_string(c.index));
        // A copy, because GetElement rewrites the index. GetElementAt, given the original index,
        // must return the same content.
        int32_t index = c.index;
        EXPECT_EQ(GetElement(c.text, c.name, &index), c.content);
        EXPECT_EQ(index, c.index_after);
        EXPECT_EQ(GetElementAt(c.text, c.name, c.index), c.content);
    }
}

TEST(GetElement, NullIndexAndNameAreSafe) {
    EXPECT_EQ(GetElement("<a>1</a>", "a", nullptr), "1");
    int32_t index = 0;
    // A null name yields an empty string and sets the index to -1.
    EXPECT_EQ(GetElement("<a>1</a>", nullptr, &index), "");
    EXPECT_EQ(index, -1);
}

TEST(GetElementInt, ReadsLikeAtoi) {
    struct Case {
        const char* text;
        int32_t index;
        int32_t value;
        int32_t index_after;
    };
    const Case cases[] = {
        {"<n>12px</n>", 0, 12, 0},
        {"<n> -5</n>", 0, -5, 0},
        {"<n>+7</n>", 0, 7, 0},
        {"<n>x1</n>", 0, 0, 0},
        {"<m>3</m>", 0, 0, -1},
        {"<n>1</n><n>2</n>", 1, 2, 1},
        {"<n>1</n>", 4, 0, 0},
        {"<n>99999999999</n>", 0, INT32_MAX, 0},
        {"<n>-99999999999</n>", 0, INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t index = c.index;
        EXPECT_EQ(GetElementInt(c.text, "n", &index), c.value);
        EXPECT_EQ(index, c.index_after);
        EXPECT_EQ(GetElementIntAt(c.text, "n", c.index), c.value);
    }
}

TEST(TextToInt, BlanksSignDigitsAndLimits) {
    const std::pair<const char*, int32_t> cases[] = {
        {"", 0},
        {"abc", 0},
        {"\t\n 3", 3},
        {"-0", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"- 4", 0},
        {"12.5", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(TextToInt(c.first), c.second);
    }
    // A null text reads as 0.
    EXPECT_EQ(TextToInt(nullptr), 0);
}

// What a caller's loop over GetElement yields: contents until the index moves off k.
std::vector<std::string> ByOrdinal(const std::string& text, const char* name) {
    std::vector<std::string> out;
    // Stops once GetElement changes the index from k. For "<a>1</a><a>2</a>", k = 0 and 1 give "1"
    // and "2", while k = 2 sets the index to 1, ending the loop with two entries.
    for (int32_t k = 0;; ++k) {
        int32_t index = k;
        std::string content = GetElement(text.c_str(), name, &index);
        if (index != k) break;
        out.push_back(content);
    }
    return out;
}

std::vector<std::string> ByList(const std::string& text, const char* name) {
    std::vector<std::string> out;
    ElementList list(text, name);
    std::string_view content;
    while (list.Next(&content)) {
        // ordinal() must equal the number of elements yielded before this one, that is, this
        // element's position.
        EXPECT_EQ(list.ordinal(), int32_t(out.size()));
        out.emplace_back(content);
    }
    EXPECT_FALSE(list.Next(&content)) << "a finished list stays finished";
    return out;
}

// Three views of one document must agree: the ordinal loop, the ElementList walk, and
// CountElements, whose count must equal the walk's length.
void ExpectSameWalk(const std::string& text, const char* name) {
    const std::vector<std::string> expected = ByOrdinal(text, name);
    EXPECT_EQ(ByList(text, name), expected);
    EXPECT_EQ(CountElements(text, name), int32_t(expected.size()));
}

TEST(ElementList, WalksLikeGetElement) {
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"", "a"},
        {"<a>1</a><a>2</a><a>3</a>", "a"},
        {"<a>x<a>y</a>z</a>", "a"},
        {"<a>x<a>y<a>z</a>", "a"},
        {"<a>1</a><a>open", "a"},
        {"<a>1</a><a>2</a><a ", "a"},
        {"<a>1</a><a><a>3</a>", "a"},
        {"<a/><a>1</a><a\t>2</a>", "a"},
        {"<items><item>A</item><item >B</item></items>", "item"},
        {"<a x='>'>v</a><a>w</a>", "a"},
        {"<a </a>>v</a>", "a"},
        {"<a></a></a><a></a>", "a"},
        // Patterns that overlap themselves exercise the automaton's borders.
        {"<<<< <<>x</<>", "<"},
        {"<a<a<a>1</a<a></a<a>", "a<a"},
        {"</</</a>>", "/"},
        {"<>>", ""},
        {"< >x</>< >y</>", ""},
        {"<aaa>1</aaa></aa></aaa>", "aa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.name);
        ExpectSameWalk(c.text, c.name);
    }
}

TEST(ElementList, NullNameYieldsNothing) {
    ElementList list("<a>1</a>", nullptr);
    // With no name nothing matches, so Next returns false before ever using the null content
    // pointer.
    EXPECT_FALSE(list.Next(nullptr));
    EXPECT_EQ(CountElements("<a>1</a>", nullptr), 0);
}

TEST(ElementList, GeneratedDocumentsWalkLikeGetElement) {
    // Pieces chosen so that random joins make nested, unclosed, attribute-bearing and
    // near-miss tags of the names below.
    const char* pieces[] = {"<a>", "</a>", "<a ", "<a/>", "<ab>", "</ab>", ">",    "<",
                            "</",  "a",    " ",   "x",    "</a",  "<a\t",  "<aa>", "</aa>"};
    const char* names[] = {"a", "ab", "aa"};
    // A fixed seed makes every round repeatable, so a failing document can be rebuilt.
    std::mt19937 random(20261215);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // Each document joins 0 to 39 pieces.
        const int length = int(random() % 40);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % (sizeof pieces / sizeof *pieces)];
        for (const char* name : names) {
            SCOPED_TRACE(text + " / " + name);
            ExpectSameWalk(text, name);
            // Stops at the first failing document, so one bad case does not repeat its failure
            // across 3000 rounds.
            if (HasFailure()) return;
        }
    }
}

}  // namespace
