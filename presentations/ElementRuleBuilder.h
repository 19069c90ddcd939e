#pragma once

#include "presentations/ElementRuleTexts.h"

#include <QString>

#include <cstdint>
#include <optional>

// Turns what the rule editor shows into a rule, refusing an incomplete one with the message
// and the control to focus, in the order the editor is read.
class ElementRuleBuilder
{
public:
    struct Condition
    {
        // Nothing while no item is chosen.
        std::optional<int> element;
        std::optional<int> function;
        bool isValue = true;
        // Nothing when the value edit holds no number.
        std::optional<double> value;
        std::optional<int> elementDest;
    };

    struct Editor
    {
        Condition rule1;
        Condition rule2;
        bool combined = false;
        bool fontColorOn = false;
        std::uint32_t fontColor = 0;
        bool backColorOn = false;
        std::uint32_t backColor = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };

    enum class Focus {
        None,
        Rule1ElementSource,
        Rule1Function,
        Rule1ValueDest,
        Rule1ElementDest,
        Rule2ElementSource,
        Rule2Function,
        Rule2ValueDest,
        Rule2ElementDest,
    };

    struct Refusal
    {
        QString message;
        Focus focus = Focus::None;
    };

    // Fills the zeroed rule; the refusal when the editor is incomplete.
    static std::optional<Refusal> Build(const Editor &editor, ElementRule &rule);
};
