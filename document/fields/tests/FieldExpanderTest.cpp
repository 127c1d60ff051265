// The "@" expander and the holder-field resolution over small sources that
// show what they were asked.
#include "document/fields/FieldExpander.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Answers "X" for "name", nothing for "none", a number for "number", and the
// object, field and flags it was asked for any other field.
class EchoSource : public CInfoSource {
public:
    int calls = 0;
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int) override {
        ++calls;
        if (field == QLatin1String("none"))
            return false;
        if (field == QLatin1String("number")) {
            result = VARIANT::FromI4(42);
            return true;
        }
        if (field == QLatin1String("name") && !object) {
            result = VARIANT::FromBstr(QStringLiteral("X"));
            return true;
        }
        result = VARIANT::FromBstr((object ? QStringLiteral("[%1]").arg(*object) : QString()) + field +
                                   QString::number(flags));
        return true;
    }
};

TEST(FieldExpander, ExpandsFieldsThroughTheSource) {
    struct Case {
        const char* text;
        const char* expanded;
    };
    const Case cases[] = {
            {"", ""},
            {"abc", "abc"},
            {"a@@b", "a@b"},
            {"abc@", "abc"},
            {"@name,", "X,"},
            {"@name:", "X"},
            {"@folder:name!", "[folder]name0!"},
            {"@<first name>.", "first name1."},
            {"@?\"a b\"", "a b3"},
            {"@none.", "."},
            {"@a-b", "a-b0"},
            {"@ x", " x"},
            // The flags come from the field token, never from the object's.
            {"@?family:name", "[family]name0"},
            {"@family:?name", "[family]name2"},
            {"@<a b>x", "a b1x"},
            {"@:x", "[]x0"}, // an empty object name, not none
            {"@number!", "!"},
    };
    for (const Case& c : cases) {
        EchoSource source;
        EXPECT_EQ(ExpandFields(source, QString::fromUtf8(c.text)), QString::fromUtf8(c.expanded)) << c.text;
    }
    EchoSource untouched;
    ExpandFields(untouched, QStringLiteral("no fields"));
    EXPECT_EQ(untouched.calls, 0);
}

// Writes down every holder request as "object|field|flags|kind" ("-" for no
// object) and answers the fields it was given.
class HolderRecorder : public CInfoSource {
public:
    QStringList asked;
    QMap<QString, VARIANT> answers; // by field
    HolderProperties seen;

    bool GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field, int flags,
                        VARIANT& result, int kind) override {
        seen = properties;
        asked << QStringLiteral("%1|%2|%3|%4")
                         .arg(object ? *object : QStringLiteral("-"), field, QString::number(flags),
                              QString::number(kind));
        if (!answers.contains(field))
            return false;
        result = answers.value(field);
        return true;
    }
    bool GetValue(const QString*, const QString&, int, VARIANT&, int) override { return false; }
};

class Picture : public IUnknown {};

TEST(ResolveField, AsksTheWholeNameFirstAndKeepsOnlyObjects) {
    const VARIANT picture = VARIANT::FromUnknown(std::make_shared<Picture>());
    struct Case {
        const char* token; // null: the holder without a name
        bool full;
        const char* answered; // the field that is answered with the picture, or a text when it starts with "="
        QStringList asked;
        bool object; // the result is the picture
    };
    const Case cases[] = {
            {"@", false, nullptr, {}, false},
            {"img", false, "=img", {"-|img|0|1"}, false}, // a text ends the resolution: no second request
            {"@img", true, "img", {"-|img|16|1"}, true},
            {"@folder:pic", true, "pic", {"-|folder:pic|16|1", "folder|pic|16|1"}, true},
            {"@?<a b>", false, "a b", {"-|?<a b>|0|1", "-|a b|3|1"}, true},
            {"@\"a:b\":c", false, "a:b", {"-|\"a:b\":c|0|1", "-|a:b|1|1"}, true}, // no object after a quote
            {"none", false, nullptr, {"-|none|0|1", "-|none|0|1"}, false},
            {nullptr, true, "", {"-||16|1"}, true},
    };
    for (const Case& c : cases) {
        HolderRecorder source;
        if (c.answered && c.answered[0] == '=')
            source.answers.insert(QString::fromUtf8(c.answered + 1), VARIANT::FromBstr(QStringLiteral("text")));
        else if (c.answered)
            source.answers.insert(QString::fromUtf8(c.answered), picture);
        const QString token = QString::fromUtf8(c.token);
        HolderProperties properties{{QStringLiteral("index"), VARIANT::FromBstr(QStringLiteral("#2"))}};
        const VARIANT result = ResolveField(source, c.token ? &token : nullptr, c.full, properties);
        EXPECT_EQ(source.asked, c.asked) << c.token;
        EXPECT_EQ(result.vt, c.object ? VT_UNKNOWN : VT_EMPTY) << c.token;
        if (c.object) {
            EXPECT_EQ(result.punkVal, picture.punkVal) << c.token;
        }
        if (!c.asked.isEmpty()) {
            EXPECT_EQ(source.seen.value(QStringLiteral("index")).bstrVal, QStringLiteral("#2")) << c.token;
        }
    }
}

} // namespace
