/*
 * Builds the fixed table of languages that colouring can read and answers lookups in it. A maker
 * starts from the defaults, from the shared slash-comment base or from a related language, then
 * sets what differs. The first lookup or listing runs the makers and keeps their results in a
 * constant map, and the pointers handed out point into that map. Word sets and comment marks are
 * views into string literals, so a word list must be written as a literal and not put together at
 * run time.
 */
#include "core/CodeLanguage.h"

#include <algorithm>
#include <map>

namespace keldra {

namespace {

// The words of a space-separated literal; the views point into the literal, which lives for ever.
CodeLanguage::Words codeWords(std::u16string_view list)
{
    CodeLanguage::Words words;
    std::size_t start = 0;
    // With "if  in" the rounds start at 0, 3 and 4: the first takes "if", the second finds an
    // empty word at the doubled blank, the third takes "in".
    while (start < list.size()) {
        std::size_t end = list.find(u' ', start);
        if (end == std::u16string_view::npos)
            end = list.size();
        if (end > start)
            words.insert(list.substr(start, end - start));
        // Steps over the blank. After the last word this is one past the size, which ends the loop
        // before find or substr sees it.
        start = end + 1;
    }
    return words;
}

// A language with "//" and "/* */" comments and strings opened by the given quotes.
CodeLanguage slashCommentLanguage(std::u16string_view quotes)
{
    // The word lists stay empty for the caller to fill. The quotes are kept as a view, so they too
    // must come from a literal.
    CodeLanguage language;
    language.lineComments = {u"//"};
    language.blockCommentOpen = u"/*";
    language.blockCommentClose = u"*/";
    language.quotes = quotes;
    return language;
}

CodeLanguage pythonLanguage()
{
    CodeLanguage python;
    python.lineComments = {u"#"};
    python.quotes = u"\"'";
    python.tripleQuotedStrings = true;
    python.decorators = true;
    // "match", "case" and "type"-like words are listed by spelling alone; a set cannot say that
    // Python treats "match" as a keyword only in some positions.
    python.keywords = codeWords(u"and as assert async await break class continue def del elif else except finally for "
                                u"from global if import in is lambda nonlocal not or pass raise return try while with "
                                u"yield match case");
    // "self" and "cls" are names by convention, not built into Python, and are listed here to be
    // coloured alike.
    python.builtIns = codeWords(u"abs all any bin bool bytearray bytes callable chr classmethod compile complex delattr "
                                u"dict dir divmod enumerate eval exec filter float format frozenset getattr globals "
                                u"hasattr hash help hex id input int isinstance issubclass iter len list locals map max "
                                u"memoryview min next object oct open ord pow print property range repr reversed round "
                                u"set setattr slice sorted staticmethod str sum super tuple type vars zip __import__ "
                                u"self cls");
    python.literals = codeWords(u"True False None");
    // Definers are listed among the keywords as well: the one list colours the word itself, the
    // other marks the name after it.
    python.definers = codeWords(u"def class");
    return python;
}

CodeLanguage sqlLanguage()
{
    CodeLanguage sql;
    sql.lineComments = {u"--"};
    sql.blockCommentOpen = u"/*";
    sql.blockCommentClose = u"*/";
    sql.quotes = u"'";
    // A backslash is an ordinary character in a standard SQL string: 'C:\' ends at its second
    // quote, where an escape would carry the string on past it.
    sql.backslashEscapes = false;
    sql.caseInsensitiveWords = true;
    // Because case is ignored for this language, a word added here in capitals would break the
    // rule that the lists are lower case.
    sql.keywords = codeWords(u"select from where and or not in is like ilike between as join inner left right full outer "
                             u"cross on using group by order having limit offset union all distinct insert into values "
                             u"update set delete create table view index drop alter add column primary key foreign "
                             u"references with recursive case when then else end asc desc exists over partition window "
                             u"rows range unbounded preceding following current row returning default constraint unique "
                             u"check if replace temporary temp explain analyze natural except intersect filter qualify "
                             u"pivot unpivot describe show");
    sql.builtIns = codeWords(u"count sum avg min max coalesce nullif cast round abs lower upper length substr substring "
                             u"trim ltrim rtrim concat date_trunc date_part extract now strftime row_number rank "
                             u"dense_rank lag lead first_value last_value ntile percentile_cont median stddev variance "
                             u"string_agg array_agg list greatest least ifnull iif regexp_matches to_timestamp epoch");
    sql.types = codeWords(u"int integer bigint smallint tinyint real double float decimal numeric boolean bool text "
                          u"varchar char date time timestamp interval blob json uuid hugeint");
    sql.literals = codeWords(u"null true false");
    return sql;
}

CodeLanguage jsonLanguage()
{
    CodeLanguage json;
    json.quotes = u"\"";
    // Tells a key from a value, since both are written as double-quoted strings. No comment marks
    // are set, as JSON has no comments.
    json.keyStrings = true;
    json.literals = codeWords(u"true false null");
    return json;
}

CodeLanguage javaScriptLanguage()
{
    CodeLanguage js = slashCommentLanguage(u"\"'`");
    // The backtick has to be among the quotes to open a string at all; the flag below then lets
    // that string run over line breaks.
    js.multilineBackticks = true;
    js.keywords = codeWords(u"as async await break case catch class const continue debugger default delete do else "
                            u"export extends finally for from function get if import in instanceof let new of return "
                            u"set static super switch this throw try typeof var void while with yield");
    js.builtIns = codeWords(u"Array Boolean Date Error JSON Map Math Number Object Promise Proxy Reflect RegExp Set "
                            u"String Symbol WeakMap WeakSet console document window globalThis parseInt parseFloat "
                            u"isNaN isFinite require module exports");
    js.literals = codeWords(u"true false null undefined NaN Infinity");
    js.definers = codeWords(u"function class");
    return js;
}

CodeLanguage typeScriptLanguage()
{
    CodeLanguage ts = javaScriptLanguage();
    ts.decorators = true;
    // Adds to the inherited JavaScript keywords. The set made for the loop is gone afterwards, but
    // the inserted views point into the literal and stay valid.
    for (const std::u16string_view word : codeWords(u"abstract declare enum implements interface keyof namespace "
                                                    u"private protected public readonly type infer is satisfies"))
        ts.keywords.insert(word);
    ts.types = codeWords(u"any boolean never number object string symbol unknown void bigint");
    // This assignment replaces the inherited definers, so "function" and "class" have to be
    // repeated.
    ts.definers = codeWords(u"function class interface type enum");
    return ts;
}

CodeLanguage bashLanguage()
{
    CodeLanguage bash;
    bash.lineComments = {u"#"};
    bash.quotes = u"\"'";
    // Keeps the "#" in "$#" or "a#b" from opening a comment, which the line comment mark alone
    // would do.
    bash.shellSyntax = true;
    bash.keywords = codeWords(u"if then else elif fi for while until do done case esac in function select time "
                              u"return break continue");
    // "true" and "false" are commands in a shell, so they stand here and the literals stay empty.
    bash.builtIns = codeWords(u"echo printf read cd pwd export unset local declare readonly source alias set shift "
                              u"test exit exec eval trap wait kill true false cat grep sed awk ls cp mv rm mkdir "
                              u"pip python python3 curl");
    bash.definers = codeWords(u"function");
    return bash;
}

CodeLanguage cLanguage()
{
    CodeLanguage c = slashCommentLanguage(u"\"'");
    c.keywords = codeWords(u"auto break case const continue default do else enum extern for goto if inline register "
                           u"restrict return sizeof static struct switch typedef union volatile while");
    c.types = codeWords(u"char double float int long short signed unsigned void bool size_t int8_t int16_t int32_t "
                        u"int64_t uint8_t uint16_t uint32_t uint64_t");
    c.builtIns = codeWords(u"printf scanf malloc free memcpy memset strlen strcmp fopen fclose exit");
    c.literals = codeWords(u"NULL true false");
    // "typedef" is a keyword but no definer: the word after it is the existing type, as in
    // "typedef int Id", not the new name.
    c.definers = codeWords(u"struct enum union");
    return c;
}

CodeLanguage cppLanguage()
{
    // C++ starts from the C description, so a change to the C keywords or types reaches C++ too.
    CodeLanguage cpp = cLanguage();
    for (const std::u16string_view word : codeWords(u"class namespace template typename public private protected "
                                                    u"virtual override final new delete this throw try catch using "
                                                    u"constexpr consteval noexcept decltype operator friend mutable "
                                                    u"explicit static_cast dynamic_cast reinterpret_cast const_cast "
                                                    u"co_await co_return co_yield concept requires"))
        cpp.keywords.insert(word);
    // From here on the lists replace those of C: "printf" is a built-in in C but not in C++, and
    // "NULL" stays a literal only because it is repeated below.
    cpp.builtIns = codeWords(u"std string vector map set unique_ptr shared_ptr optional variant cout cerr endl "
                             u"move forward make_unique make_shared");
    cpp.literals = codeWords(u"nullptr true false NULL");
    cpp.definers = codeWords(u"class struct enum union namespace");
    return cpp;
}

CodeLanguage javaLanguage()
{
    CodeLanguage java = slashCommentLanguage(u"\"'");
    // Covers annotations such as "@Override".
    java.decorators = true;
    java.keywords = codeWords(u"abstract assert break case catch class continue default do else enum extends final "
                              u"finally for if implements import instanceof interface native new package private "
                              u"protected public return static strictfp super switch synchronized this throw throws "
                              u"transient try volatile while var record yield");
    java.types = codeWords(u"boolean byte char double float int long short void");
    java.builtIns = codeWords(u"String Object Integer Long Double Boolean List Map Set System Math");
    java.literals = codeWords(u"true false null");
    java.definers = codeWords(u"class interface enum record");
    return java;
}

CodeLanguage goLanguage()
{
    CodeLanguage go = slashCommentLanguage(u"\"'`");
    // Go's raw strings stand between backticks and may span lines, so the backtick needs both the
    // quote entry and this flag.
    go.multilineBackticks = true;
    go.keywords = codeWords(u"break case chan const continue default defer else fallthrough for func go goto if "
                            u"import interface map package range return select struct switch type var");
    go.types = codeWords(u"bool byte complex64 complex128 error float32 float64 int int8 int16 int32 int64 rune "
                         u"string uint uint8 uint16 uint32 uint64 uintptr any");
    go.builtIns = codeWords(u"append cap close complex copy delete imag len make new panic print println real recover");
    go.literals = codeWords(u"true false nil iota");
    // In "type Point struct" the new name follows "type", so "struct" and "interface" are left
    // out.
    go.definers = codeWords(u"func type");
    return go;
}

CodeLanguage rustLanguage()
{
    // The single quote is left out because it also begins a lifetime such as 'a, which has no
    // closing quote and would be taken for an open string.
    CodeLanguage rust = slashCommentLanguage(u"\"");
    rust.keywords = codeWords(u"as async await break const continue crate dyn else enum extern fn for if impl in let "
                              u"loop match mod move mut pub ref return self Self static struct super trait type "
                              u"unsafe use where while");
    rust.types = codeWords(u"bool char f32 f64 i8 i16 i32 i64 i128 isize str u8 u16 u32 u64 u128 usize String Vec "
                           u"Option Result Box");
    // Macros are listed without their "!", as "println" for "println!".
    rust.builtIns = codeWords(u"println print eprintln format vec panic assert assert_eq Some None Ok Err");
    rust.literals = codeWords(u"true false");
    rust.definers = codeWords(u"fn struct enum trait mod type");
    return rust;
}

CodeLanguage rLanguage()
{
    CodeLanguage r;
    r.lineComments = {u"#"};
    r.quotes = u"\"'";
    // No definers are set: R names a function by assignment, as in "f <- function(x)", so the word
    // after "function" is not its name.
    r.keywords = codeWords(u"if else repeat while function for in next break return library require");
    r.builtIns = codeWords(u"c list matrix vector length print paste paste0 cat sum mean median sd var "
                           u"min max seq rep apply lapply sapply ggplot aes head tail nrow ncol");
    r.literals = codeWords(u"TRUE FALSE NULL NA NaN Inf T F");
    return r;
}

CodeLanguage latexLanguage()
{
    // Quotes stay empty, so an apostrophe in running text opens no string.
    CodeLanguage latex;
    latex.lineComments = {u"%"};
    latex.backslashCommands = true;
    return latex;
}

CodeLanguage yamlLanguage()
{
    CodeLanguage yaml;
    yaml.lineComments = {u"#"};
    yaml.quotes = u"\"'";
    // Serves keys written in quotes, as in "name": 1; plain keys fall under the YAML flag below.
    yaml.keyStrings = true;
    yaml.yamlSyntax = true;
    // Words are matched by exact case here, so the three spellings are listed one by one.
    yaml.literals = codeWords(u"true false null True False Null TRUE FALSE NULL");
    return yaml;
}

CodeLanguage markupLanguage()
{
    // One description serves both "html" and "xml". Quotes stay empty because an apostrophe in the
    // text between tags is no string; attribute values belong to the markup flag.
    CodeLanguage markup;
    markup.blockCommentOpen = u"<!--";
    markup.blockCommentClose = u"-->";
    // A backslash has no special meaning in markup: title="C:\" ends at its last quote.
    markup.backslashEscapes = false;
    markup.markupSyntax = true;
    return markup;
}

CodeLanguage markdownLanguage()
{
    CodeLanguage markdown;
    // The flag alone describes Markdown; it has no word lists, quotes or comment marks.
    markdown.markdownSyntax = true;
    return markdown;
}

using CodeLanguageMaker = CodeLanguage (*)();

const std::map<QString, CodeLanguage>& codeLanguages()
{
    // Built on the first call, once even if several threads arrive together, and constant from
    // then on.
    static const std::map<QString, CodeLanguage> languages = [] {
        const std::pair<const char*, CodeLanguageMaker> makers[] = {
            {"bash", bashLanguage}, {"c", cLanguage}, {"cpp", cppLanguage}, {"go", goLanguage},
            {"java", javaLanguage}, {"javascript", javaScriptLanguage}, {"json", jsonLanguage},
            {"html", markupLanguage}, {"latex", latexLanguage}, {"markdown", markdownLanguage},
            {"python", pythonLanguage}, {"r", rLanguage}, {"rust", rustLanguage}, {"sql", sqlLanguage},
            {"typescript", typeScriptLanguage}, {"xml", markupLanguage}, {"yaml", yamlLanguage},
        };
        std::map<QString, CodeLanguage> made;
        for (const auto& [name, make] : makers) {
            CodeLanguage language = make();
            // The makers leave the name empty. Taking it from the table keeps name and key equal
            // and lets one maker serve two names.
            language.name = QString::fromLatin1(name);
            // Emplace takes both arguments by reference and builds the key before the value, so
            // the name is copied before the language is moved from.
            made.emplace(language.name, std::move(language));
        }
        return made;
    }();
    return languages;
}

} // namespace

const CodeLanguage* CodeLanguage::named(QStringView name)
{
    // The match is exact: "python" is found, while "Python", "py" and an empty name give null,
    // which the caller must check. A found pointer stays valid until the program exits, so callers
    // may keep it but do not own it.
    const auto& languages = codeLanguages();
    const auto found = languages.find(name.toString());
    return found == languages.end() ? nullptr : &found->second;
}

QStringList CodeLanguage::names()
{
    QStringList names;
    // The map orders its keys, so the result is sorted however the table of makers is arranged,
    // beginning "bash", "c", "cpp".
    for (const auto& [name, language] : codeLanguages())
        names.append(name);
    return names;
}

} // namespace keldra
