/*
 * Parses gettext .po text into a catalogue and answers requests for translated text from the one
 * catalogue in use, falling back to the English source. Catalogue::parse gathers the entries line
 * by line, then makes a second pass that reads the plural rule from the header and indexes the
 * finished translations by context and source text. useLanguage() puts the result into a single
 * static object, which the tr functions read without a lock. Views they return may point into that
 * catalogue and end when the language changes. Plural lookups evaluate the header's expression for
 * the count and use the result as an index into the entry's forms.
 */
#include "conversion/translation.h"

#include "conversion/embedded_catalogues.h"
#include "conversion/text.h"
#include "conversion/ui_language.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>

namespace tarnwick::i18n {

namespace {

// The Plural-Forms expression of a catalogue ("n != 1", "n==1 ? 0 : n%10>=2 && ... ? 1 : 2"): the C
// subset that gettext defines, parsed once into a tree and evaluated for each count.
class PluralRule
{
public:
    static std::optional<PluralRule> parse(std::string_view expression)
    {
        // The parser views the expression only during this call; the nodes are moved out of it
        // below, so the rule keeps no reference to the text.
        Parser parser{expression};
        auto root = parser.conditional();
        parser.skipBlanks();
        // Text left over after a complete expression is an error too: "n != 1 x" parses up to the
        // x and is then refused.
        if (!root || parser.failed || parser.at < expression.size())
            return std::nullopt;
        PluralRule rule;
        rule.nodes_ = std::move(parser.nodes);
        rule.root_ = *root;
        return rule;
    }

    // English's rule, for a catalogue without a header.
    static PluralRule english() { return *parse("n != 1"); }

    // The result is the number of a plural form, or 0 and 1 for a comparison: "n != 1" gives 0 for
    // a count of 1 and 1 for every other count. The caller checks it against the number of forms.
    std::uint64_t evaluate(std::uint64_t n) const { return evaluate(root_, n); }

private:
    enum class Op
    {
        Count,
        Constant,
        Not,
        Multiply,
        Divide,
        Remainder,
        Add,
        Subtract,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        Equal,
        NotEqual,
        And,
        Or,
        Conditional,
    };
    // Operands are indexes into the node vector, not pointers, because the vector may move its
    // nodes as it grows. A node is added after its operands: "n != 1" gives Count at 0, Constant 1
    // at 1, and NotEqual at 2 with operands 0 and 1.
    struct Node
    {
        Op op;
        // Read for Constant only; operands that an operator does not use stay 0 and are not
        // evaluated.
        std::uint64_t value = 0;
        std::size_t operands[3] = {0, 0, 0};
    };

    // A recursive descent parser with one method for each level of precedence, from conditional()
    // (loosest) down to primary() (tightest). An empty optional means that no operand could be
    // read, and the whole parse is then given up, so position and depth need no restoring.
    struct Parser
    {
        std::string_view text;
        std::size_t at = 0;
        std::vector<Node> nodes{};
        bool failed = false;
        int depth = 0;

        void skipBlanks()
        {
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n'))
                ++at;
        }
        // Moves past the token only on a match; the blanks before it are skipped either way.
        // substr() is valid at the very end of the text, where it gives an empty view that matches
        // no token.
        bool take(std::string_view token)
        {
            skipBlanks();
            if (text.substr(at, token.size()) != token)
                return false;
            at += token.size();
            return true;
        }
        std::size_t add(Node node)
        {
            nodes.push_back(node);
            return nodes.size() - 1;
        }
        std::size_t binary(Op op, std::size_t left, std::size_t right)
        {
            return add({op, 0, {left, right, 0}});
        }

        // The entry point, and the method that parentheses and both branches of a "?:" come back
        // to, so the depth counted here bounds all of that nesting.
        std::optional<std::size_t> conditional()
        {
            // A header is a few dozen characters; a deep one is no catalogue's.
            if (++depth > 64) {
                failed = true;
                return std::nullopt;
            }
            auto condition = logicalOr();
            if (condition && take("?")) {
                auto then = conditional();
                if (!then || !take(":")) {
                    failed = true;
                    return std::nullopt;
                }
                // Recursion on the right makes "?:" group to the right: "n==1 ? 0 : n==2 ? 1 : 2"
                // reads as "n==1 ? 0 : (n==2 ? 1 : 2)" and gives 1 for a count of 2.
                auto otherwise = conditional();
                if (!otherwise)
                    return std::nullopt;
                condition = add({Op::Conditional, 0, {*condition, *then, *otherwise}});
            }
            --depth;
            return condition;
        }

        // Each level: operands of the next level joined by this level's operators, left to right.
        template <typename Next>
        std::optional<std::size_t> level(Next next,
                                         std::initializer_list<std::pair<std::string_view, Op>> ops)
        {
            // The tree so far becomes the left operand of each further operator, which makes the
            // operators group to the left: "n - 2 - 1" is built as "(n - 2) - 1". The loop ends at
            // the first token that is not of this level and leaves it for the caller.
            auto left = (this->*next)();
            while (left) {
                bool matched = false;
                for (const auto& [token, op] : ops) {
                    skipBlanks();
                    // "<" must not take the start of "<=", nor "!" that of "!=".
                    if (text.substr(at, token.size()) != token)
                        continue;
                    if (token.size() == 1 && at + 1 < text.size() && text[at + 1] == '=' &&
                        (token == "<" || token == ">"))
                        continue;
                    at += token.size();
                    auto right = (this->*next)();
                    if (!right)
                        return std::nullopt;
                    left = binary(op, *left, *right);
                    matched = true;
                    // After a match the list is searched again from its start, since any operator
                    // of this level may follow.
                    break;
                }
                if (!matched)
                    break;
            }
            return left;
        }
        std::optional<std::size_t> logicalOr() { return level(&Parser::logicalAnd, {{"||", Op::Or}}); }
        std::optional<std::size_t> logicalAnd() { return level(&Parser::equality, {{"&&", Op::And}}); }
        std::optional<std::size_t> equality()
        {
            return level(&Parser::relation, {{"==", Op::Equal}, {"!=", Op::NotEqual}});
        }
        std::optional<std::size_t> relation()
        {
            // The two-character operators come first, so that "<=" is matched whole.
            return level(
                &Parser::additive,
                {{"<=", Op::LessOrEqual}, {">=", Op::GreaterOrEqual}, {"<", Op::Less}, {">", Op::Greater}});
        }
        std::optional<std::size_t> additive()
        {
            return level(&Parser::multiplicative, {{"+", Op::Add}, {"-", Op::Subtract}});
        }
        std::optional<std::size_t> multiplicative()
        {
            return level(&Parser::unary, {{"*", Op::Multiply}, {"/", Op::Divide}, {"%", Op::Remainder}});
        }
        std::optional<std::size_t> unary()
        {
            skipBlanks();
            // A "!" followed by "=" is the operator "!=" and belongs to equality(); here it would
            // mean a missing operand, which primary() then reports.
            if (at < text.size() && text[at] == '!' && (at + 1 >= text.size() || text[at + 1] != '=')) {
                ++at;
                // The operand is again a unary, so "!!n" works, and "!" binds tighter than the
                // binary operators: "!n == 1" is "(!n) == 1".
                auto operand = unary();
                if (!operand)
                    return std::nullopt;
                return add({Op::Not, 0, {*operand, 0, 0}});
            }
            return primary();
        }
        std::optional<std::size_t> primary()
        {
            skipBlanks();
            if (take("(")) {
                auto inner = conditional();
                if (!inner || !take(")")) {
                    failed = true;
                    return std::nullopt;
                }
                return inner;
            }
            // Takes just the one letter. In "nx" the x stays behind, matches no operator and makes
            // the parse fail.
            if (take("n"))
                return add({Op::Count});
            if (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                std::uint64_t value = 0;
                while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                    // Keeps the multiplication far from overflow. Digits left unread match no
                    // operator, so a number this long fails the parse instead of being cut short.
                    if (value > 1'000'000'000)
                        break;
                    value = value * 10 + static_cast<std::uint64_t>(text[at++] - '0');
                }
                return add({Op::Constant, value});
            }
            failed = true;
            return std::nullopt;
        }
    };

    // Walks the tree from one node down. Operands are evaluated only when the lambda is called, so
    // the branch of a "?:" that is not chosen costs nothing. The arithmetic is unsigned
    // throughout.
    std::uint64_t evaluate(std::size_t index, std::uint64_t n) const
    {
        const auto& node = nodes_[index];
        const auto operand = [&](int which) { return evaluate(node.operands[which], n); };
        switch (node.op) {
        case Op::Count:
            return n;
        case Op::Constant:
            return node.value;
        case Op::Not:
            return operand(0) == 0;
        case Op::Multiply:
            return operand(0) * operand(1);
        case Op::Divide: {
            // The divisor is evaluated first, because dividing an integer by zero is undefined in
            // C++; a rule that does it gets 0, and so does a remainder.
            const auto divisor = operand(1);
            return divisor == 0 ? 0 : operand(0) / divisor;
        }
        case Op::Remainder: {
            const auto divisor = operand(1);
            return divisor == 0 ? 0 : operand(0) % divisor;
        }
        case Op::Add:
            return operand(0) + operand(1);
        case Op::Subtract:
            // Wraps below zero: "n - 1" for a count of 0 is the largest 64-bit value, not -1, and
            // compares as such.
            return operand(0) - operand(1);
        case Op::Less:
            return operand(0) < operand(1);
        case Op::LessOrEqual:
            return operand(0) <= operand(1);
        case Op::Greater:
            return operand(0) > operand(1);
        case Op::GreaterOrEqual:
            return operand(0) >= operand(1);
        case Op::Equal:
            return operand(0) == operand(1);
        case Op::NotEqual:
            return operand(0) != operand(1);
        case Op::And:
            return operand(0) != 0 && operand(1) != 0;
        case Op::Or:
            return operand(0) != 0 || operand(1) != 0;
        case Op::Conditional:
            return operand(0) != 0 ? operand(1) : operand(2);
        }
        // Each operator returns inside the switch; this line satisfies compilers that cannot see
        // that.
        return 0;
    }

    std::vector<Node> nodes_;
    std::size_t root_ = 0;
};

// Reads the quoted strings of a .po file, line by line.
class PoReader
{
public:
    // The reader and the lines it gives out are views, so the text must outlive both.
    explicit PoReader(std::string_view text) : text_(text) {}

    // The next line without its line break; false at the end.
    bool next(std::string_view& line)
    {
        if (at_ >= text_.size())
            return false;
        const auto end = text_.find('\n', at_);
        line = text_.substr(at_, end == std::string_view::npos ? std::string_view::npos : end - at_);
        // Position after the line break, or the end of the text when the last line has none; such
        // a line is still returned. A break at the very end adds no empty line after it.
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
        // Files with Windows line ends read the same: "msgid\r\n" gives "msgid".
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Counted as a line is read, so that after next() the number is that line's own, starting
        // at 1, as messages need it.
        ++number_;
        return true;
    }
    int lineNumber() const { return number_; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    int number_ = 0;
};

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Appends a C string literal's text ("..." with \n, \t, \", \\ and octal or hex escapes); false when
// the text is no such literal.
bool appendQuoted(std::string_view literal, std::string& text)
{
    // Checks the outer quotes and drops them, then copies character by character. On failure
    // `text` may already hold the start of the literal; parse() discards everything in that case.
    literal = trimmed(literal);
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"')
        return false;
    literal = literal.substr(1, literal.size() - 2);
    for (std::size_t at = 0; at < literal.size(); ++at) {
        const char c = literal[at];
        // An unescaped quotation mark inside means that the literal ended earlier and something
        // follows it.
        if (c == '"')
            return false;
        if (c != '\\') {
            text += c;
            continue;
        }
        // A lone backslash at the end had escaped the closing quotation mark, so the literal was
        // never closed.
        if (++at == literal.size())
            return false;
        switch (literal[at]) {
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case 'a':
            text += '\a';
            break;
        case 'b':
            text += '\b';
            break;
        case 'f':
            text += '\f';
            break;
        case 'v':
            text += '\v';
            break;
        case '\\':
        case '"':
        case '\'':
        case '?':
            text += literal[at];
            break;
        default: {
            // What remains is a numeric escape: "x" and up to two hex digits, or up to three octal
            // digits. "\x41" and "\101" both give "A". An unknown letter has no digits and fails
            // below.
            const bool hex = literal[at] == 'x';
            const auto isDigit = [hex](char d) {
                return hex ? (d >= '0' && d <= '9') || (d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F')
                           : d >= '0' && d <= '7';
            };
            std::size_t first = hex ? at + 1 : at;
            // Stopping after two hex digits differs from C, which reads as many as follow: "\x41B"
            // is "AB" here.
            std::size_t last = first;
            while (last < literal.size() && last - first < (hex ? 2u : 3u) && isDigit(literal[last]))
                ++last;
            if (last == first)
                return false;
            const auto value =
                std::strtoul(std::string(literal.substr(first, last - first)).c_str(), nullptr, hex ? 16 : 8);
            // Three octal digits can exceed a byte: "\777" is 511 and keeps its low eight bits,
            // 255.
            text += static_cast<char>(value & 0xFF);
            // Stands on the last digit, since the loop's own step moves to the next character.
            at = last - 1;
        }
        }
    }
    return true;
}

// The value of one field of a catalogue's header ("Plural-Forms"), or nothing.
std::optional<std::string_view> headerField(std::string_view header, std::string_view name)
{
    // The header is the translation of the empty text, with one "Name: value" on each line. The
    // colon must directly follow the name, so a field whose name merely starts the same does not
    // match.
    std::size_t at = 0;
    while (at < header.size()) {
        const auto end = std::min(header.find('\n', at), header.size());
        const auto line = header.substr(at, end - at);
        if (line.size() > name.size() && line[name.size()] == ':' &&
            text::equalsIgnoringAsciiCase(line.substr(0, name.size()), name))
            return trimmed(line.substr(name.size() + 1));
        at = end + 1;
    }
    return std::nullopt;
}

// An empty context gives the bare text as the key, so an empty msgctxt and none at all mean the
// same entry. ("button", "Open") gives "button\x04Open".
std::string keyOf(std::string_view context, std::string_view source)
{
    // gettext's own separator of context and text: a byte that no text holds.
    std::string key;
    if (!context.empty()) {
        key.assign(context);
        key += '\x04';
    }
    key += source;
    return key;
}

} // namespace

// Held through a pointer, so moving a Catalogue leaves the strings where they are and pointers
// from find() stay valid for as long as the data lives.
struct Catalogue::Data
{
    std::vector<Entry> entries;
    std::map<std::string, std::size_t, std::less<>> translated; // key to entry
    // English's rule yields 0 or 1, which fits the default of two forms; both stay when the header
    // brings no rule of its own.
    PluralRule plural = PluralRule::english();
    std::size_t pluralForms = 2;
};

Catalogue::Catalogue(std::unique_ptr<Data> data) : data_(std::move(data))
{}
// The moves and the destructor are defined here because unique_ptr needs the complete Data to
// delete it. A catalogue that was moved from holds no data and may only be assigned to or
// destroyed.
Catalogue::Catalogue(Catalogue&&) noexcept = default;
Catalogue& Catalogue::operator=(Catalogue&&) noexcept = default;
Catalogue::~Catalogue() = default;

std::optional<Catalogue> Catalogue::parse(std::string_view poText, std::string* problem)
{
    auto data = std::make_unique<Data>();
    PoReader reader{poText};
    const auto fail = [&](std::string_view why) -> std::optional<Catalogue> {
        if (problem)
            *problem = "line " + std::to_string(reader.lineNumber()) + ": " + std::string(why);
        return std::nullopt;
    };

    // The fields of the entry being read, and which one a continued string belongs to.
    Entry entry;
    // Points into `entry`, so each field sets it anew; adding a translation can move the earlier
    // ones and leave an old pointer dangling.
    std::string* continued = nullptr;
    bool started = false;
    bool fuzzyFlag = false;
    bool hasSource = false;
    // Closes the entry being read and clears the state for the next one. With no entry begun there
    // is nothing to do and it succeeds; an entry without msgid or without any msgstr fails.
    const auto finish = [&]() -> bool {
        if (!started)
            return true;
        if (!hasSource || entry.translations.empty())
            return false;
        entry.fuzzy = fuzzyFlag;
        data->entries.push_back(std::move(entry));
        entry = Entry{};
        // A quoted line that comes now, before the next field, is reported as belonging to no
        // field.
        continued = nullptr;
        started = false;
        fuzzyFlag = false;
        hasSource = false;
        return true;
    };

    std::string_view line;
    // Kept apart from fuzzyFlag because the "#," line stands before its entry: the flag waits here
    // until a msgctxt or msgid begins that entry.
    bool pendingFuzzy = false;
    while (reader.next(line)) {
        line = trimmed(line);
        if (line.empty())
            continue;
        if (line.front() == '#') {
            // A comment starts the next entry; "#," carries its flags.
            if (started && !entry.translations.empty() && !finish())
                return fail("an entry without msgid or msgstr");
            if (line.size() >= 2 && line[1] == ',' && line.find("fuzzy") != std::string_view::npos)
                pendingFuzzy = true;
            // "#~" is an obsolete entry that a translator's tool keeps: never shown.
            continue;
        }
        if (line.front() == '"') {
            if (!continued)
                return fail("a string that belongs to no field");
            if (!appendQuoted(line, *continued))
                return fail("a string that is not well quoted");
            continue;
        }
        const auto blank = line.find_first_of(" \t");
        if (blank == std::string_view::npos)
            return fail("a field without a string");
        const auto keyword = line.substr(0, blank);
        const auto value = line.substr(blank);
        // msgctxt starts an entry; so does msgid, unless it follows the entry's msgctxt.
        const bool startsEntry = keyword == "msgctxt" || (keyword == "msgid" && (!started || hasSource));
        // In the sequence msgctxt, msgid, msgstr, msgid, the first msgid continues its entry, as
        // no source has been read yet, and the second closes it. No blank line is needed between
        // entries.
        if (startsEntry && started && !finish())
            return fail("an entry without msgid or msgstr");
        if (startsEntry) {
            started = true;
            fuzzyFlag = pendingFuzzy;
            pendingFuzzy = false;
        }
        if (keyword == "msgctxt") {
            continued = &entry.context;
        } else if (keyword == "msgid") {
            if (hasSource)
                return fail("a second msgid in one entry");
            hasSource = true;
            continued = &entry.source;
        } else if (keyword == "msgid_plural") {
            if (!hasSource)
                return fail("msgid_plural before msgid");
            continued = &entry.sourcePlural;
        } else if (keyword == "msgstr") {
            if (!hasSource || !entry.translations.empty())
                return fail("msgstr out of place");
            entry.translations.emplace_back();
            continued = &entry.translations.back();
        } else if (keyword.starts_with("msgstr[") && keyword.back() == ']') {
            // The text between the brackets: "msgstr[0]" has 9 characters, so one is taken after
            // the first 7.
            const auto index = keyword.substr(7, keyword.size() - 8);
            // The number must equal the count of forms read so far, so they come as 0, 1, 2
            // without gaps and a form's place in the vector is its plural index.
            if (!hasSource || index != std::to_string(entry.translations.size()))
                return fail("msgstr[N] out of order");
            entry.translations.emplace_back();
            continued = &entry.translations.back();
        } else {
            return fail("an unknown field");
        }
        if (!appendQuoted(value, *continued))
            return fail("a string that is not well quoted");
    }
    // No further field or comment follows the last entry to close it.
    if (!finish())
        return fail("an entry without msgid or msgstr at the end");

    // A second pass over the entries as read, so the header's place among them does not matter.
    for (std::size_t index = 0; index < data->entries.size(); ++index) {
        const auto& item = data->entries[index];
        if (item.source.empty() && item.context.empty()) {
            // A template's header is fuzzy, its rule a stand-in ("nplurals=INTEGER"): its texts are
            // English, and English's rule stays.
            if (item.fuzzy)
                continue;
            if (const auto forms = headerField(item.translations.front(), "Plural-Forms")) {
                // "nplurals=2; plural=(n != 1);"
                const auto counted = forms->find("nplurals=");
                // With "nplurals=2; plural=(n != 1);" the first search gives 0 and the second
                // starts at 9 and finds 12. The number is read from 9 and stops at the semicolon;
                // the expression starts at 19 and loses its final semicolon, leaving "(n != 1)".
                const auto rule = forms->find("plural=", counted == std::string_view::npos ? 0 : counted + 9);
                if (counted == std::string_view::npos || rule == std::string_view::npos)
                    return fail("the Plural-Forms header is not \"nplurals=N; plural=EXPRESSION;\"");
                data->pluralForms =
                    std::strtoul(std::string(forms->substr(counted + 9)).c_str(), nullptr, 10);
                auto expression = forms->substr(rule + 7);
                while (!expression.empty() && (expression.back() == ';' || expression.back() == ' '))
                    expression.remove_suffix(1);
                auto parsed = PluralRule::parse(expression);
                // A missing or unreadable number comes out of strtoul as 0 and is refused here
                // with a bad rule.
                if (!parsed || data->pluralForms == 0 || data->pluralForms > 6)
                    return fail("the Plural-Forms header's rule cannot be read");
                data->plural = std::move(*parsed);
            }
            // The header never enters the index, so a lookup of the empty text finds nothing and
            // does not show the header to the user.
            continue;
        }
        // One empty plural form leaves out the whole entry, so the text is English for every count
        // and not only for some. When a key occurs twice, emplace keeps the first complete entry.
        const bool complete = !item.fuzzy && std::all_of(item.translations.begin(), item.translations.end(),
                                                         [](const std::string& t) { return !t.empty(); });
        if (complete)
            data->translated.emplace(keyOf(item.context, item.source), index);
    }
    return Catalogue{std::move(data)};
}

const std::string* Catalogue::find(std::string_view context, std::string_view source) const
{
    const auto found = data_->translated.find(keyOf(context, source));
    if (found == data_->translated.end())
        return nullptr;
    // There is at least one translation, since parse() accepts no entry without one. For an entry
    // with plural forms this is form 0.
    return &data_->entries[found->second].translations.front();
}

const std::string* Catalogue::findPlural(std::string_view context, std::string_view singular,
                                         std::uint64_t count) const
{
    const auto found = data_->translated.find(keyOf(context, singular));
    if (found == data_->translated.end())
        return nullptr;
    const auto& forms = data_->entries[found->second].translations;
    // An entry may have fewer forms than the header promises: with index 2 and two forms the last
    // one, 1, is used. A plain msgstr serves every count.
    const auto index = std::min(pluralIndex(count), forms.size() - 1);
    return &forms[index];
}

std::size_t Catalogue::pluralIndex(std::uint64_t count) const
{
    const auto index = data_->plural.evaluate(count);
    // A rule may yield a number beyond the forms that the header declares; form 0 then stands in.
    return index < data_->pluralForms ? static_cast<std::size_t>(index) : 0;
}

std::size_t Catalogue::pluralForms() const
{
    return data_->pluralForms;
}

const std::vector<Catalogue::Entry>& Catalogue::entries() const
{
    return data_->entries;
}

namespace {

// The code and the catalogue change together: without a catalogue the code is "en".
struct LanguageInUse
{
    std::string code = "en";
    std::optional<Catalogue> catalogue;
};

LanguageInUse& inUse()
{
    // Built on the first call, so texts can be asked for while other static objects are still
    // being set up.
    static LanguageInUse language;
    return language;
}

// "de_AT.UTF-8@euro" and "fr-CA" give "de" and "fr".
std::string languageCode(std::string_view name)
{
    // Without a separator the whole name is the code. Only ASCII capitals are lowered, so "DE"
    // matches a catalogue listed as "de".
    std::string code(name.substr(0, name.find_first_of("_-.@")));
    for (char& c : code)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return code;
}

} // namespace

std::vector<std::string_view> shippedLanguages()
{
    std::vector<std::string_view> languages;
    for (const auto& embedded : embeddedCatalogues())
        languages.push_back(embedded.language);
    return languages;
}

std::string_view catalogueText(std::string_view language)
{
    for (const auto& embedded : embeddedCatalogues())
        if (embedded.language == language)
            return embedded.text;
    return {};
}

std::string_view firstShipped(const std::vector<std::string>& preferred)
{
    const auto shipped = shippedLanguages();
    for (const auto& name : preferred) {
        const auto code = languageCode(name);
        // English needs no catalogue but still counts as a match, so {"en_GB", "de"} gives English
        // and not German. "C" and "POSIX" are the system's names for having no language set, and
        // "C.UTF-8" is reduced to "c".
        if (code == "en" || code == "c" || code == "posix")
            return "en";
        for (const auto language : shipped)
            if (language == code)
                return language;
    }
    return "en";
}

void useLanguage(std::string_view language)
{
    auto& current = inUse();
    const auto code = firstShipped({std::string(language)});
    current.code = std::string(code);
    // Destroys the old catalogue and with it the texts that earlier tr calls returned views of.
    // Callers must not keep such views across a change of language.
    current.catalogue.reset();
    if (code == "en")
        return;
    current.catalogue = Catalogue::parse(catalogueText(code));
    // A catalogue is checked by the tests before it ships; one that cannot be read shows English.
    if (!current.catalogue)
        current.code = "en";
}

void useSystemLanguage()
{
    useLanguage(firstShipped(preferredUiLanguages()));
}

std::string_view currentLanguage()
{
    return inUse().code;
}

std::string_view tr(std::string_view source)
{
    return trContext({}, source);
}

std::string_view trContext(std::string_view context, std::string_view source)
{
    const auto& current = inUse();
    if (current.catalogue)
        if (const auto* translation = current.catalogue->find(context, source))
            return *translation;
    // The caller's own view comes back, so the source must live as long as the result is used; the
    // string literals that the calls are written with always do.
    return source;
}

std::string_view trPlural(std::string_view singular, std::string_view plural, std::uint64_t count)
{
    return trPluralContext({}, singular, plural, count);
}

std::string_view trPluralContext(std::string_view context, std::string_view singular, std::string_view plural,
                                 std::uint64_t count)
{
    const auto& current = inUse();
    // The key is the singular alone; the plural serves only the English fallback below, in which 0
    // takes the plural.
    if (current.catalogue)
        if (const auto* translation = current.catalogue->findPlural(context, singular, count))
            return *translation;
    return count == 1 ? singular : plural;
}

std::string number(std::uint64_t count)
{
    // The separator of thousands is the translator's to choose: "." in German, a narrow no-break space
    // in French.
    // Translators: the mark between groups of three digits in a count ("12,345").
    const auto separator = trContext("thousands separator", ",");
    auto digits = std::to_string(count);
    std::string grouped;
    for (std::size_t at = 0; at < digits.size(); ++at) {
        // A separator goes in where a multiple of three digits remains: for 1234567 that is before
        // index 1 (six left) and index 4 (three left), giving "1,234,567".
        if (at != 0 && (digits.size() - at) % 3 == 0)
            grouped += separator;
        grouped += digits[at];
    }
    return grouped;
}

std::string format(std::string_view pattern, std::initializer_list<std::string_view> arguments)
{
    std::string text;
    text.reserve(pattern.size() + 32);
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        const char c = pattern[at];
        if (c == '%' && at + 1 < pattern.size() && pattern[at + 1] >= '1' && pattern[at + 1] <= '9') {
            // One digit is read, so "%12" is the first argument followed by "2". With {"10", "3"},
            // "%2 of %1" gives "3 of 10".
            const auto index = static_cast<std::size_t>(pattern[at + 1] - '1');
            if (index < arguments.size()) {
                // Arguments are appended and not searched again, so a title that contains "%1"
                // appears as it is.
                text += *(arguments.begin() + index);
                ++at;
                continue;
            }
        }
        text += c;
    }
    return text;
}

std::vector<int> placeholdersOf(std::string_view text)
{
    std::vector<int> found;
    // Comparing at + 1 with the size keeps the empty text from wrapping below zero and the last
    // character from being read past.
    for (std::size_t at = 0; at + 1 < text.size(); ++at)
        if (text[at] == '%' && text[at + 1] >= '1' && text[at + 1] <= '9')
            found.push_back(text[at + 1] - '0');
    // unique() removes only neighbours that are equal, hence the sort: "%2 of %1, %2" collects 2,
    // 1, 2, which becomes 1, 2, 2 and then 1, 2.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace tarnwick::i18n
