/*
 * Asks a Python kernel which of a list of requirements its installed packages leave unmet,
 * optionally has pip install those, and reads back a JSON report. run() sends the snippet built by
 * code() through the kernel channel and passes the printed text to reportIn(), which picks out the
 * marked line and leaves the parsing to Report::decode(). Nothing is kept between calls. An answer
 * that is absent or malformed comes back as an empty optional.
 */
#include "sandcell/SetupPackages.h"

#include "sandcell/JSONLiteral.h"
#include "sandcell/JSONValue.h"
#include "sandcell/KernelChannel.h"

namespace sandcell {

namespace {

// Defined, called and deleted again in the kernel; pip's own packaging library reads the
// requirements, so nothing needs installing for the check.
const char* const setupFunction = R"PY(def __keldra_setup(requirements, install):
    import importlib, importlib.metadata, json, re, subprocess, sys
    from pip._vendor.packaging.requirements import Requirement
    from pip._vendor.packaging.utils import canonicalize_name

    def installed():
        found = {}
        for dist in importlib.metadata.distributions():
            name = dist.metadata['Name']
            if name:
                found[canonicalize_name(name)] = dist
        return found

    def satisfied(text, found):
        requirement = Requirement(text)
        dist = found.get(canonicalize_name(requirement.name))
        if dist is None:
            return False
        return not requirement.specifier or requirement.specifier.contains(dist.version, prereleases=True)

    found = installed()
    missing = [text for text in requirements if not satisfied(text, found)]
    report = {'missing': missing, 'installed': [], 'error': None, 'extras': []}
    if install and missing:
        done = subprocess.run([sys.executable, '-m', 'pip', 'install', '--progress-bar', 'off'] + missing,
                              capture_output=True, text=True)
        if done.returncode == 0:
            report['installed'] = list(missing)
        else:
            report['error'] = (done.stderr or done.stdout)[-2000:]
        importlib.invalidate_caches()
        found = installed()
    base = {'pip', 'setuptools', 'wheel'}
    try:
        with open('/opt/keldra/requirements.lock') as lock:
            for line in lock:
                match = re.match(r'^([A-Za-z0-9][A-Za-z0-9._-]*)==', line)
                if match:
                    base.add(canonicalize_name(match.group(1)))
    except Exception:
        pass
    wanted = set()
    pending = [Requirement(text).name for text in requirements]
    while pending:
        name = canonicalize_name(pending.pop())
        if name in wanted or name not in found:
            continue
        wanted.add(name)
        for dependency in found[name].requires or []:
            requirement = Requirement(dependency)
            if requirement.marker is None or requirement.marker.evaluate({'extra': ''}):
                pending.append(requirement.name)
    report['extras'] = sorted(name for name in found if name not in base and name not in wanted)
    print('KELDRA_SETUP ' + json.dumps(report))
)PY";

// A null pointer and a value that strings() turns down both end as nullopt, so decode() refuses
// either with one test.
std::optional<std::vector<QString>> setupTexts(const JSONValue* value)
{
    return value ? value->strings() : std::nullopt;
}

} // namespace

// The three lists are required, while "error" may be absent, null or a string; a number there, as
// in "error": 5, rejects the whole report. The snippet computes "missing" before pip runs, so
// after a successful install the same texts stand in both "missing" and "installed". pip gets all
// of them in one call, so "installed" holds either all of "missing" or nothing.
std::optional<SetupPackages::Report> SetupPackages::Report::decode(const QByteArray& json)
{
    JSONValue value;
    try {
        value = JSONValue::parse(json);
    } catch (const JSONValue::ParseError&) {
        return std::nullopt;
    }
    auto missing = setupTexts(value[QStringLiteral("missing")]);
    auto installed = setupTexts(value[QStringLiteral("installed")]);
    auto extras = setupTexts(value[QStringLiteral("extras")]);
    const JSONValue* error = value[QStringLiteral("error")];
    if (!missing || !installed || !extras || (error && !error->isNull() && !error->string()))
        return std::nullopt;
    return Report{std::move(*missing), std::move(*installed), error ? error->string() : std::nullopt, std::move(*extras)};
}

// The requirements are encoded twice: encoded() makes a JSON array, jsonLiteral() wraps that text
// as one literal, and json.loads in the kernel undoes the first step. The literal has to be one
// that Python reads as well, so that quotes in a requirement stay data. The snippet's imports are
// local to its function, so the final del leaves no other name in the user's namespace.
QString SetupPackages::code(const std::vector<QString>& requirements, bool install)
{
    const JSONValue list(JSONValue::Array(requirements.begin(), requirements.end()));
    return QString::fromUtf8(setupFunction) + QStringLiteral("__keldra_setup(__import__('json').loads(")
           + jsonLiteral(QString::fromUtf8(list.encoded())) + (install ? QStringLiteral("), True)\n") : QStringLiteral("), False)\n"))
           + QStringLiteral("del __keldra_setup\n");
}

// The marker must agree with the KELDRA_SETUP prefix that the snippet prints. pip's own output is
// captured by the snippet and so does not mix with that line.
std::optional<SetupPackages::Report> SetupPackages::reportIn(const QString& printed)
{
    const std::optional<QString> answer = ExecutionOutputs::markedLine(printed, marker);
    return answer ? Report::decode(answer->toUtf8()) : std::nullopt;
}

// The parameters are taken by value because they must outlive the suspension: the coroutine frame
// holds its own reference to the channel until the answer is in.
QCoro::Task<std::optional<SetupPackages::Report>> SetupPackages::run(std::shared_ptr<KernelChannel> channel,
                                                                     std::vector<QString> requirements, bool install)
{
    const KernelChannel::Outcome outcome = co_await channel->execute(code(requirements, install), true);
    co_return reportIn(outcome.outputs.printed());
}

} // namespace sandcell
