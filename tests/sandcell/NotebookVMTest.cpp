/*
 * Starts real sandboxes and looks at them from both sides: Python run as a cell reports what the
 * guest sees, and the test compares that, along with the host's folders, sockets and record of
 * stops, with what it expects. Probes go through info.channel->execute() and mostly print JSON,
 * which printedText() collects and field() turns into comparable text. The configuration test
 * needs no sandbox and checks values computed from a setup; the others are skipped where no
 * sandbox can run. Sessions are ended through the host's stop(), except where a test waits for the
 * host to notice a crash or a full disk by itself.
 */
#include "RealSandbox.h"
#include "TCPPeer.h"

#include <sandcell/ChartCells.h>
#include <sandcell/ExecutionOutputs.h>
#include <sandcell/JSONValue.h>
#include <sandcell/SandboxConfiguration.h>
#include <sandcell/TunnelRelay.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace sandcell;
using keldra::test::runTask;

namespace {

// Everything a cell can try to get out, printed as one JSON object.
constexpr const char* gateProbe = R"PY(
import ctypes, errno, json, os, socket
r = {}
r["interfaces"] = sorted(name for _, name in socket.if_nameindex())
def attempt(act):
    try:
        act()
        return "ok"
    except OSError as error:
        return errno.errorcode.get(error.errno, type(error).__name__)
    except Exception as error:
        return type(error).__name__
r["direct"] = attempt(lambda: socket.create_connection(("1.1.1.1", 443), timeout=3))
r["lookup"] = attempt(lambda: socket.getaddrinfo("pypi.org", 443))
def through_proxy(head, payload=b""):
    with socket.create_connection(("127.0.0.1", 3128), timeout=10) as s:
        s.sendall(head)
        reply = s.recv(4096)
        status = reply.split(b" ")[1].decode() if reply.startswith(b"HTTP/1.1 ") else reply.decode(errors="replace")
        if payload and status == "200":
            s.sendall(payload)
            return status, s.recv(4096).decode()
        return status, ""
r["allowed"] = through_proxy(b"CONNECT allowed.test:443 HTTP/1.1\r\nHost: allowed.test:443\r\n\r\n", b"ping")
r["other"] = through_proxy(b"CONNECT other.test:443 HTTP/1.1\r\n\r\n")[0]
r["port80"] = through_proxy(b"CONNECT allowed.test:80 HTTP/1.1\r\n\r\n")[0]
r["literal"] = through_proxy(b"CONNECT 93.184.216.34:443 HTTP/1.1\r\n\r\n")[0]
r["method"] = through_proxy(b"GET http://allowed.test/ HTTP/1.1\r\nHost: allowed.test\r\n\r\n")[0]
r["restricted"] = through_proxy(b"CONNECT private.test:443 HTTP/1.1\r\n\r\n")[0]
def tunnel():
    with socket.create_connection(("127.0.0.1", 5432), timeout=10) as s:
        s.sendall(b"tunnelled")
        return s.recv(4096).decode()
r["tunnel"] = tunnel()
def write_share():
    with open("/data/sales/new.csv", "w") as f:
        f.write("x")
r["share"] = open("/data/sales/q1.csv").read()
r["share_write"] = attempt(write_share)
with open("/work/from-cell.txt", "w") as f:
    f.write("written")
r["sys"] = os.path.exists("/sys/kernel")
r["packet"] = attempt(lambda: socket.socket(socket.AF_PACKET, socket.SOCK_RAW))
r["netlink"] = attempt(lambda: socket.socket(socket.AF_NETLINK, socket.SOCK_RAW).close())
libc = ctypes.CDLL(None, use_errno=True)
r["unshare"] = "ok" if libc.unshare(0x00020000) == 0 else errno.errorcode[ctypes.get_errno()]
r["mount"] = "ok" if libc.mount(b"none", b"/tmp", b"tmpfs", 0, None) == 0 else errno.errorcode[ctypes.get_errno()]
import resource
r["limits"] = [resource.getrlimit(resource.RLIMIT_AS)[0], len(os.sched_getaffinity(0))]
r["pids"] = sorted(int(p) for p in os.listdir("/proc") if p.isdigit())[:1]
print(json.dumps(r))
)PY";

// Joins the text of the output rows in order; a row without text adds nothing. Tests also stream
// the result into their assertions, so that a failed cell's output appears in the report.
QString printedText(const KernelChannel::Outcome& outcome)
{
    QString text;
    for (const OutputRow& row : outcome.outputs.rows())
        text += row.text.value_or(QString());
    return text;
}

// A cell's outcome, run in a started sandbox.
KernelChannel::Outcome ranInSandbox(const KernelSessionInfo& info, const QString& code)
{
    return runTask(info.channel->execute(code, false), test::sandboxTaskLimit);
}

// A string comes back bare and other values as their JSON encoding, so one table of plain texts
// can hold both: "403" for a string, ["lo"] for a list, false for a boolean. A missing key gives
// "<absent>", which fails the comparison with the key named instead of dereferencing null.
QString field(const JSONValue& object, const char* key)
{
    const JSONValue* value = object[QString::fromLatin1(key)];
    if (!value)
        return QStringLiteral("<absent>");
    if (value->string())
        return *value->string();
    return QString::fromUtf8(value->encoded());
}

// A real sandbox with a share, a tunnel to a local echo and an allowlisted name that an injected
// resolver sends to a second local echo; every other name resolves to nothing.
class NotebookVMGateTest : public ::testing::Test {
protected:
    test::SandboxHost sandbox;
    test::TCPPeer allowedEcho;
    test::TCPPeer tunnelEcho;
    // Filled by the callback given to make() and read by the test, both under decisionsLock,
    // because the proxy may report from another thread than the test's.
    std::vector<std::pair<QString, AllowlistProxy::Decision>> decisions;
    std::mutex decisionsLock;

    void makeGateHost()
    {
        ContainerizationKernelHost::Settings settings;
        settings.cpus = 1;
        // 3 GiB is 3221225472 bytes. That number and the single CPU above come back in the probe's
        // "limits" entry.
        settings.memoryBytes = quint64{3} << 30;
        // Copied into both lambdas by value, since they are still called after this function has
        // returned.
        const ResolvedAddress echo = allowedEcho.address();
        ContainerizationKernelHost::ProxyLookup lookup;
        // The port asked for is ignored: a CONNECT to allowed.test:443 ends at the local echo, on
        // whatever port that listens. This is what lets the probe send "ping" and read it back
        // without a network.
        lookup.resolver = [echo](const QString& host, std::uint16_t) {
            if (host == QStringLiteral("allowed.test"))
                return std::vector<ResolvedAddress>{echo};
            // This name is on the allowlist but resolves to a private address, so the 403 expected
            // for it shows that a listed name is not enough: the address behind it is judged too.
            if (host == QStringLiteral("private.test"))
                return std::vector<ResolvedAddress>{*ResolvedAddress::fromText(QStringLiteral("10.0.0.5"), 443)};
            return std::vector<ResolvedAddress>{};
        };
        // The echo is let through by exact comparison, and other addresses are held to the
        // ordinary restriction, so the exception does not open the rest of the local network.
        lookup.isUsable = [echo](const ResolvedAddress& address) { return address == echo || !address.isRestricted(); };
        sandbox.make(settings, std::move(lookup),
                     [this](const QString& notebookId, const AllowlistProxy::Decision& decision) {
                         const std::lock_guard guard(decisionsLock);
                         decisions.emplace_back(notebookId, decision);
                     });
    }
    // Also writes the shared folder to disk, so it has to run before the start that mounts it. The
    // text in q1.csv is what the probe must read back from /data/sales.
    KernelSessionSetup gateSetup() const
    {
        const QString share = sandbox.root.filePath(QStringLiteral("share"));
        QDir().mkpath(share);
        QFile file(share + QStringLiteral("/q1.csv"));
        file.open(QIODevice::WriteOnly);
        file.write("region,total\n");
        KernelSessionSetup setup;
        setup.shares = {{QStringLiteral("sales"), share}};
        setup.allowedHosts = {QStringLiteral("allowed.test"), QStringLiteral("private.test")};
        setup.tunnels = {{5432, QStringLiteral("127.0.0.1"), tunnelEcho.address().port}};
        return setup;
    }
};

} // namespace

TEST(SandboxConfigurationTest, EnvironmentMountsAndRelaysFollowTheSetup)
{
    // Made-up paths are enough, as the test compares the texts that make() derives from them and
    // creates none of the folders.
    const SandboxConfiguration::Paths paths{QStringLiteral("/h/work"), QStringLiteral("/h/out"), QStringLiteral("/s/p.sock"),
                                            QStringLiteral("/s/k.sock"), {QStringLiteral("/s/t5432.sock"), QStringLiteral("/s/t8080.sock")}};
    KernelSessionSetup tunnels;
    tunnels.tunnels = {{5432, QStringLiteral("db"), 5432}, {8080, QStringLiteral("web"), 80}};
    const SandboxConfiguration withTunnels = SandboxConfiguration::make(tunnels, QStringLiteral("1.2"), paths, 2, 1024);
    // Twelve entries are common to both setups here, at positions 0 to 11. The thirteenth depends
    // on the setup: the tunnel ports in this one, the pip cache in the next.
    ASSERT_EQ(withTunnels.environment.size(), 13);
    EXPECT_EQ(withTunnels.environment[5], QStringLiteral("HTTP_PROXY=http://127.0.0.1:3128"));
    EXPECT_EQ(withTunnels.environment[11], QStringLiteral("KELDRA_RUNTIME_VERSION=1.2"));
    EXPECT_EQ(withTunnels.environment[12], QStringLiteral("KELDRA_TUNNEL_PORTS=5432,8080"));
    // Two relays are always expected, the proxy's and the bridge's, and each tunnel adds one: 2 +
    // 2 = 4 here, and 2 for the setup without tunnels.
    ASSERT_EQ(withTunnels.relays.size(), 4u);
    EXPECT_EQ(withTunnels.relays[0].destination, QStringLiteral("/tmp/keldra-proxy.sock"));
    // The bridge's relay runs the other way from the rest: its destination is a socket on the
    // host, while the proxy and the tunnels end at a socket under /tmp in the guest.
    EXPECT_EQ(withTunnels.relays[1].direction, SandboxConfiguration::Relay::Direction::outOfGuest);
    EXPECT_EQ(withTunnels.relays[1].destination, QStringLiteral("/s/k.sock"));
    EXPECT_EQ(withTunnels.relays[2].destination, QStringLiteral("/tmp/keldra-tunnel-5432.sock"));
    // Tunnels and their host sockets are matched by position, so the second tunnel, 8080, gets the
    // second socket path.
    EXPECT_EQ(withTunnels.relays[3].source, QStringLiteral("/s/t8080.sock"));
    EXPECT_NE(withTunnels.relays[2].id, withTunnels.relays[3].id);

    KernelSessionSetup cached;
    cached.pipCache = QStringLiteral("/h/pip");
    cached.shares = {{QStringLiteral("sales"), QStringLiteral("/h/sales")}};
    const SandboxConfiguration withCache = SandboxConfiguration::make(cached, QStringLiteral("1.2"), paths, 2, 1024);
    ASSERT_EQ(withCache.environment.size(), 13);
    EXPECT_EQ(withCache.environment[12], QStringLiteral("PIP_CACHE_DIR=/keldra/pip-cache"));
    EXPECT_EQ(withCache.relays.size(), 2u);
    // The order counts as well, since whole vectors are compared: work, output, shares, then the
    // pip cache. The flag marks a read-only mount, and the share alone has it; the sandbox test
    // meets the same rule as EROFS.
    const std::vector<SandboxConfiguration::Mount> mounts{{QStringLiteral("/h/work"), QStringLiteral("/work"), false},
                                                          {QStringLiteral("/h/out"), QStringLiteral("/keldra/out"), false},
                                                          {QStringLiteral("/h/sales"), QStringLiteral("/data/sales"), true},
                                                          {QStringLiteral("/h/pip"), QStringLiteral("/keldra/pip-cache"), false}};
    EXPECT_EQ(withCache.mounts, mounts);
    EXPECT_EQ(withCache.arguments, QStringList{QStringLiteral("keldra-kernel-bridge")});
    EXPECT_EQ(withCache.workingDirectory, QStringLiteral("/work"));
}

TEST_F(NotebookVMGateTest, ACellReachesOnlyWhatTheAllowlistAndTunnelsGive)
{
    SKIP_WITHOUT_SANDBOX();
    makeGateHost();
    const KernelSessionInfo info = test::startSandbox(sandbox, gateSetup());
    const QStringList containers = sandbox.containerIds();
    ASSERT_EQ(containers.size(), 1);
    // Drops the four characters of "knb-". The remaining session name, such as an "s" followed by
    // eight more characters, is what the socket paths are built from further down.
    const QString sessionName = containers.front().mid(4);
    EXPECT_TRUE(containers.front().startsWith(QStringLiteral("knb-s")));
    EXPECT_EQ(sessionName.size(), 9);
    EXPECT_EQ(info.notebookId, QStringLiteral("nb1"));
    EXPECT_EQ(info.runtimeVersion, QStringLiteral("test-runtime"));
    EXPECT_EQ(info.imageDigest, QStringLiteral("sha256:digest-test-runtime"));
    // Both sides are made canonical, because the temporary folder may itself be reached through a
    // link.
    EXPECT_EQ(QDir(info.workFolder).canonicalPath(),
              QFileInfo(sandbox.root.filePath(QStringLiteral("notebooks/nb1/work"))).canonicalFilePath());
    EXPECT_GT(info.readySeconds, 0);

    const KernelChannel::Outcome outcome = runTask(info.channel->execute(QString::fromUtf8(gateProbe), false), test::sandboxTaskLimit);
    const QString printed = printedText(outcome);
    ASSERT_EQ(outcome.status, KernelChannel::Status::ok) << printed.toStdString();
    const JSONValue seen = JSONValue::parse(printed.toUtf8());
    // The direct connection fails for want of a route, as the guest has the loopback interface
    // alone. The proxy answers 403 for a name off the list, for a port other than 443 and for a
    // private address, but 400 for a numeric address and 405 for a method other than CONNECT.
    // "pids" holds the lowest process number alone, since the others vary.
    const std::vector<std::pair<const char*, const char*>> expected{
        {"interfaces", R"(["lo"])"}, {"direct", "ENETUNREACH"}, {"lookup", "gaierror"},
        {"allowed", R"(["200","ping"])"}, {"other", "403"}, {"port80", "403"}, {"literal", "400"}, {"method", "405"},
        {"restricted", "403"}, {"tunnel", "tunnelled"}, {"share", "region,total\n"}, {"share_write", "EROFS"},
        {"sys", "false"}, {"packet", "EAFNOSUPPORT"}, {"netlink", "ok"}, {"unshare", "EPERM"},
        {"mount", "EPERM"}, {"pids", "[1]"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(field(seen, key), QString::fromUtf8(value)) << key;
    // Without a delegated cgroup each process is held by its own limits; with one, the group is.
    const QString limits = field(seen, "limits");
    // The first form is 3 GiB of address space and one CPU. Python shows an unlimited resource as
    // -1, which is what a process has when the group carries the limit; the CPU count is then left
    // open.
    EXPECT_TRUE(limits == QStringLiteral("[3221225472,1]") || limits.startsWith(QStringLiteral("[-1,"))) << limits.toStdString();
    QFile written(info.workFolder + QStringLiteral("/from-cell.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "written");
    {
        const std::lock_guard guard(decisionsLock);
        ASSERT_FALSE(decisions.empty());
        // The first decision belongs to allowed.test, because that is the first request the probe
        // sends through the proxy; the direct connection and the lookup before it do not go that
        // way.
        EXPECT_EQ(decisions.front().first, QStringLiteral("nb1"));
        EXPECT_TRUE(std::holds_alternative<AllowlistProxy::Decision::Allowed>(decisions.front().second.value));
    }

    // Stopping must remove the session's sockets and container folder but keep bridge.log, which
    // is still needed to find out afterwards how a session went.
    runTask(sandbox.host->stop(sandbox.notebookId, SessionEndReason::restart), test::sandboxTaskLimit);
    EXPECT_FALSE(QFileInfo::exists(sandbox.sockets.proxySocket(sessionName)));
    EXPECT_FALSE(QFileInfo::exists(sandbox.sockets.tunnelSocket(sessionName, 5432)));
    EXPECT_TRUE(sandbox.containerIds().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(sandbox.bridgeLog()));
    EXPECT_EQ(sandbox.stops, (std::vector<std::pair<QString, SessionEndReason>>{{"nb1", SessionEndReason::restart}}));
}

TEST(NotebookVMEnvironmentTest, TheNotebookVenvIsTheGuestsPythonAndALostBridgeEndsTheSession)
{
    SKIP_WITHOUT_SANDBOX();
    test::SandboxHost sandbox;
    sandbox.make();
    const KernelSessionInfo info = test::startSandbox(sandbox);

    const KernelChannel::Outcome outcome =
        ranInSandbox(info, QStringLiteral("import sys, site, keldra\n"
                                          "open(site.getsitepackages()[0] + '/installed_here.py', 'w').write('')\n"
                                          "print(sys.prefix)"));
    // The notebook's own venv appears in the guest at /usr/local. The file the cell wrote to
    // site-packages is therefore looked for in the host's venv folder below.
    EXPECT_EQ(printedText(outcome), QStringLiteral("/usr/local\n"));
    const QString venv = sandbox.folders.environment(sandbox.notebookId) + QStringLiteral("/venv");
    // The folder carries Python's minor version, so it is found by pattern. Exactly one match is
    // required before its name is used in the path.
    const QStringList pythons = QDir(venv + QStringLiteral("/lib")).entryList({QStringLiteral("python3*")}, QDir::Dirs);
    ASSERT_EQ(pythons.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(venv + QStringLiteral("/lib/") + pythons[0] + QStringLiteral("/site-packages/installed_here.py")));

    // The bridge is the kernel's parent: killing it from the cell is a crash the host must hear of.
    auto killing = info.channel->execute(QStringLiteral("import os, signal\nos.kill(os.getppid(), signal.SIGKILL)"), false);
    // The execution's task is kept but not awaited, since the bridge that would answer it has been
    // killed. The host's own report of the end is awaited instead, for up to 30 seconds.
    EXPECT_TRUE(keldra::test::waitUntil([&] { return !sandbox.stops.empty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(sandbox.stops, (std::vector<std::pair<QString, SessionEndReason>>{{"nb1", SessionEndReason::crash}}));
    EXPECT_TRUE(sandbox.host->running().empty());
    EXPECT_TRUE(sandbox.containerIds().isEmpty());
}

// The kernel is the runtime image's Python: the image's own file is there, the host's system is not.
TEST(NotebookVMEnvironmentTest, TheKernelRunsOnTheRuntimeImage)
{
    SKIP_WITHOUT_SANDBOX();
    QFile marker(test::runtimeRoot + QStringLiteral("/etc/keldra-runtime"));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    // The host's bubblewrap, which the image has no need of.
    const QString hostOnly = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
    // If the host had this file too, reading it in the guest would not show which of the two
    // systems the guest sees.
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/etc/keldra-runtime")));
    test::SandboxHost sandbox;
    sandbox.make();
    const KernelSessionInfo info = test::startSandbox(sandbox);
    // The host path is put in as a JSON string, which Python reads as a string literal, so quotes
    // or backslashes in it cannot break the probe.
    const QString probe = QStringLiteral(R"PY(
import json, os, sys
print(json.dumps([os.path.realpath(sys.executable), open("/etc/keldra-runtime").read(), os.path.exists(%1)]))
)PY")
                              .arg(QString::fromUtf8(JSONValue(hostOnly).encoded()));
    const KernelChannel::Outcome outcome = runTask(info.channel->execute(probe, false), test::sandboxTaskLimit);
    ASSERT_EQ(outcome.status, KernelChannel::Status::ok) << printedText(outcome).toStdString();
    const QJsonArray seen = QJsonDocument::fromJson(printedText(outcome).toUtf8()).array();
    // realpath follows the venv's links down to the interpreter itself, which has to be the one
    // under /usr/bin in the image.
    EXPECT_TRUE(seen[0].toString().startsWith(QStringLiteral("/usr/bin/python3"))) << seen[0].toString().toStdString();
    EXPECT_EQ(seen[1].toString(), QString::fromUtf8(marker.readAll()));
    EXPECT_FALSE(seen[2].toBool()) << "the host's " << hostOnly.toStdString() << " is seen";
    runTask(sandbox.host->stop(sandbox.notebookId, SessionEndReason::restart), test::sandboxTaskLimit);
}

// The guest's programs are the image's own: an image whose bridge differs from the checkout's runs
// that bridge, and nothing of the source tree is mounted in the sandbox.
TEST(NotebookVMEnvironmentTest, TheImagesOwnGuestProgramsRunAndNoSourceFolderIsBound)
{
    SKIP_WITHOUT_SANDBOX();
    QFile imageBridge(test::runtimeRoot + QStringLiteral("/usr/local/sbin/keldra-kernel-bridge"));
    ASSERT_TRUE(imageBridge.open(QIODevice::ReadOnly)) << "the built image has no kernel bridge";
    // The image's real bridge is extended and not replaced, so the session still starts and serves
    // cells as usual while carrying a mark.
    QByteArray marked = imageBridge.readAll();
    const QByteArray imports = "\nimport os\n";
    // Needed before the replacement, which uses the position found by indexOf() and would have no
    // valid place if the text were absent.
    ASSERT_TRUE(marked.contains(imports));
    // Sets the variable as soon as os is imported. The kernel is the bridge's child and inherits
    // its environment, so a cell can read the mark and tell which bridge started it.
    marked.replace(marked.indexOf(imports), imports.size(), imports + "os.environ['KELDRA_BRIDGE_OF'] = 'variant image'\n");
    test::SandboxHost sandbox;
    // Comes before make(), so that the host is set up with the altered bridge already in place.
    sandbox.useBridge(marked);
    sandbox.make();
    const KernelSessionInfo info = test::startSandbox(sandbox);
    const KernelChannel::Outcome outcome =
        ranInSandbox(info, QStringLiteral("import json, os, keldra\n"
                                          "print(json.dumps([os.environ.get('KELDRA_BRIDGE_OF'), keldra.__file__,\n"
                                          "    [line.split()[3] for line in open('/proc/self/mountinfo')]]))"));
    ASSERT_EQ(outcome.status, KernelChannel::Status::ok) << printedText(outcome).toStdString();
    const QJsonArray seen = QJsonDocument::fromJson(printedText(outcome).toUtf8()).array();
    EXPECT_EQ(seen[0].toString(), QStringLiteral("variant image"));
    EXPECT_EQ(seen[1].toString(), QStringLiteral("/usr/local/sbin/keldra/__init__.py"));
    // Each mount's source folder: none is the checkout's guest folder, or anything under the folder
    // the sandbox library is built from.
    const QString sources = QFileInfo(QStringLiteral(SANDCELL_GUEST_DIR)).canonicalPath();
    // The loop would pass without checking anything if the list were empty.
    ASSERT_FALSE(seen[2].toArray().isEmpty());
    for (const auto& source : seen[2].toArray())
        EXPECT_FALSE(source.toString().startsWith(sources)) << source.toString().toStdString() << " is bound";
    runTask(sandbox.host->stop(sandbox.notebookId, SessionEndReason::restart), test::sandboxTaskLimit);
}

namespace {

// What a cell can see of the host's secrets and of the user who runs the program.
constexpr const char* secretsProbe = R"PY(
import errno, json, os, pwd
def seen(path):
    try:
        if os.path.isdir(path):
            return sorted(os.listdir(path))
        with open(path, "rb") as f:
            return "read %d" % len(f.read())
    except OSError as error:
        return errno.errorcode.get(error.errno, "?")
r = {name: seen(name) for name in ("/etc/shadow", "/etc/gshadow", "/etc/ssh", "/etc/ssl/private", "/etc/sudoers")}
r["home"] = seen(HOST_HOME)
r["uid"] = [os.getuid(), os.getgid(), pwd.getpwuid(os.getuid()).pw_name]
r["users"] = sorted(entry.pw_name for entry in pwd.getpwall())
print(json.dumps(r))
)PY";

// Run as another user from a root run: the child's own run of the direct case.
constexpr const char* secretsCase = "NotebookVMSecretsTest.ACellSeesNoHostSecretsAndRunsUnprivileged";
constexpr uid_t otherUser = 65534;

} // namespace

TEST(NotebookVMSecretsTest, ACellSeesNoHostSecretsAndRunsUnprivileged)
{
    SKIP_WITHOUT_SANDBOX();
    const QString home = QDir::homePath();
    test::SandboxHost sandbox;
    sandbox.make();
    const KernelSessionInfo info = test::startSandbox(sandbox);
    QString probe = QString::fromUtf8(secretsProbe);
    // The home path goes in as a quoted JSON string, which is also a Python literal. It is the
    // home of the user running this process, so the child run of this case probes a different
    // folder.
    probe.replace(QStringLiteral("HOST_HOME"), QString::fromUtf8(JSONValue(home).encoded()));
    const KernelChannel::Outcome outcome = runTask(info.channel->execute(probe, false), test::sandboxTaskLimit);
    const QString printed = printedText(outcome);
    ASSERT_EQ(outcome.status, KernelChannel::Status::ok) << printed.toStdString();
    const JSONValue seen = JSONValue::parse(printed.toUtf8());
    // ENOENT, not EACCES: these paths must be absent from the guest, not just closed to its user.
    // A readable file would show as "read" with its length and a folder as its list of names. The
    // user list is compared whole, so an account copied from the host would fail it.
    const std::vector<std::pair<const char*, const char*>> expected{
        {"/etc/shadow", "ENOENT"}, {"/etc/gshadow", "ENOENT"}, {"/etc/ssh", "ENOENT"}, {"/etc/ssl/private", "ENOENT"},
        {"/etc/sudoers", "ENOENT"}, {"home", "ENOENT"}, {"uid", R"([1000,1000,"keldra"])"},
        {"users", R"(["keldra","nobody"])"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(field(seen, key).toStdString(), value) << key;
    runTask(sandbox.host->stop(sandbox.notebookId, SessionEndReason::restart), test::sandboxTaskLimit);
}

// The same case as an ordinary user, whose home holds a file of its own.
TEST(NotebookVMSecretsTest, AnUnprivilegedProgramGetsTheSameSandbox)
{
    SKIP_WITHOUT_SANDBOX();
    // Changing the user takes root. Without it, the direct case has already run as an ordinary
    // user and nothing is left to add.
    if (::geteuid() != 0)
        GTEST_SKIP() << "the direct case runs as this user";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(test::writeTestFile(home.filePath(QStringLiteral("notes.txt")), "private"));
    // QTemporaryDir opens its folder to its owner alone, so both the folder and the file must
    // change hands before the child can use them as its home.
    for (const QString& path : {home.path(), home.filePath(QStringLiteral("notes.txt"))})
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), otherUser, otherUser), 0);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QDir::homePath() follows HOME, so the child's probe asks the guest about this folder, which
    // is known to hold a file.
    environment.insert(QStringLiteral("HOME"), home.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same test program again with one case selected, after dropping user, group,
    // supplementary groups and inheritable capabilities. The link is resolved here because in the
    // child /proc/self/exe would first name setpriv.
    child.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(otherUser), QStringLiteral("--regid=%1").arg(otherUser),
                                            QStringLiteral("--clear-groups"), QStringLiteral("--inh-caps=-all"),
                                            QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                                            QStringLiteral("--gtest_filter=") + QString::fromLatin1(secretsCase)});
    ASSERT_TRUE(child.waitForFinished(std::chrono::milliseconds(test::sandboxTaskLimit).count()));
    const QByteArray output = child.readAll();
    // Checked before the exit code, since a skipped case also exits with 0. The child's reason is
    // passed on as this test's own.
    if (output.contains("[  SKIPPED ]"))
        GTEST_SKIP() << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is 0 as well when the filter matches nothing, for instance after a test is
    // renamed without changing secretsCase. Requiring one passed test catches that.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// The guest's folders are host folders, which no disk image bounds: the session stops once they
// take more than the environment's quota, wherever the guest writes.
TEST(NotebookVMDiskTest, WritingPastTheQuotaStopsTheSession)
{
    SKIP_WITHOUT_SANDBOX();
    // 48 MiB, or 50331648 bytes. The first cell's 8 MiB must fit, which also shows that a fresh
    // environment does not use up the quota by itself; the 64 MiB that follow cannot fit.
    constexpr quint64 quota = quint64{48} << 20;
    const struct {
        const char* folder;
    } cases[] = {{"/work"}, {"/tmp"}, {"/home/keldra"}, {"/usr/local/lib"}};
    // Each folder gets a sandbox of its own, because reaching the quota ends the session and the
    // files written would count against the next case.
    for (const auto& c : cases) {
        test::SandboxHost sandbox;
        ContainerizationKernelHost::Settings settings;
        settings.quotaBytes = quota;
        sandbox.make(settings);
        const KernelSessionInfo info = test::startSandbox(sandbox);
        const QString below = QStringLiteral("open('%1/small', 'wb').write(b'x' * (8 << 20))").arg(QString::fromLatin1(c.folder));
        const KernelChannel::Outcome written = runTask(info.channel->execute(below, false), test::sandboxTaskLimit);
        ASSERT_EQ(written.status, KernelChannel::Status::ok) << printedText(written).toStdString() << c.folder;
        const QString past = QStringLiteral("with open('%1/big', 'wb') as f:\n"
                                            "    for _ in range(64):\n"
                                            "        f.write(b'x' * (1 << 20))\n")
                                 .arg(QString::fromLatin1(c.folder));
        // Not awaited: the session is expected to end while this cell is still writing, so the
        // test waits for the recorded stop. The task is held in a variable so that it lives
        // through that wait.
        auto writing = info.channel->execute(past, false);
        EXPECT_TRUE(keldra::test::waitUntil([&] { return !sandbox.stops.empty(); }, std::chrono::seconds(30))) << c.folder;
        EXPECT_EQ(sandbox.stops, (std::vector<std::pair<QString, SessionEndReason>>{{"nb1", SessionEndReason::diskFull}}))
            << c.folder;
        EXPECT_TRUE(sandbox.host->running().empty());
    }
}

TEST(NotebookVMDiskTest, TheGuestsRootIsReadOnly)
{
    SKIP_WITHOUT_SANDBOX();
    test::SandboxHost sandbox;
    sandbox.make();
    const KernelSessionInfo info = test::startSandbox(sandbox);
    const KernelChannel::Outcome outcome = runTask(
        info.channel->execute(QStringLiteral("import errno\ntry:\n    open('/anywhere', 'w')\n    print('written')\n"
                                             "except OSError as e:\n    print(errno.errorcode[e.errno])"),
                              false),
        test::sandboxTaskLimit);
    // EROFS comes from the mount itself. An ordinary user without write permission on a writable
    // root would get EACCES, so the exact code matters here.
    EXPECT_EQ(printedText(outcome), QStringLiteral("EROFS\n"));
    runTask(sandbox.host->stop(sandbox.notebookId, SessionEndReason::restart), test::sandboxTaskLimit);
}

namespace {

// A chart render as the run loop asks for one, in the sandbox.
KernelChannel::Outcome renderInSandbox(const KernelSessionInfo& info, const char* argument)
{
    // The argument is the JSON text of a render request; renderCode() turns it into the Python
    // code that the cell runs.
    const QString code = ChartCells::renderCode(QString::fromUtf8(argument));
    return runTask(info.channel->execute(code, true), test::sandboxTaskLimit);
}

// The pointer leads into the object passed in, so it holds only while that object lives and keeps
// the entry. An absent key gives null, which callers test before use.
const JSONValue* member(const JSONValue::Object& object, const QString& key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &found->second;
}

} // namespace

// The guest draws the chart with Vega-Lite under Node: an SVG per appearance, the PNG from librsvg
// and the hover index; a chart it cannot draw fails with its reason alone.
TEST(NotebookVMChartTest, TheGuestDrawsAChartOrGivesItsReason)
{
    SKIP_WITHOUT_SANDBOX();
    test::SandboxHost sandbox;
    sandbox.make();
    const KernelSessionInfo info = test::startSandbox(sandbox);
    // The chart's spec is JSON text inside the JSON request, hence the escaped quotes. It refers
    // to its data by the name "sales", which has to equal the id of an entry in "data".
    const KernelChannel::Outcome drawn = renderInSandbox(
        info, R"({"data":[{"body":"region,total\nNorth,3\nSouth,5\n","format":"csv","id":"sales"}],"extra":{"revision":4},)"
              R"("parquet":{},"spec":"{\"data\":{\"name\":\"sales\"},\"mark\":\"bar\",\"encoding\":{\"x\":{\"field\":\"region\",)"
              R"(\"type\":\"nominal\"},\"y\":{\"field\":\"total\",\"type\":\"quantitative\"}}}","width":480})");
    ASSERT_EQ(drawn.status, KernelChannel::Status::ok) << printedText(drawn).toStdString();
    ASSERT_EQ(drawn.outputs.rows().size(), 1u);
    const JSONValue::Object& bundle = *drawn.outputs.rows()[0].data;
    const JSONValue* description = member(bundle, ExecutionOutputs::chartRenderMIME);
    ASSERT_TRUE(description && description->object());
    const JSONValue::Object& render = *description->object();
    EXPECT_EQ(field(*description, "width"), "480");
    EXPECT_GT(field(*description, "height").toDouble(), 0);
    // Sent under "extra" in the request and handed back with the drawing, so a caller can tell
    // which revision a render belongs to.
    EXPECT_EQ(field(*description, "revision"), "4");
    EXPECT_TRUE(field(*description, "darkSvg").startsWith(QStringLiteral("<svg")));
    // Equal texts would mean that the dark appearance was drawn just like the one under
    // image/svg+xml.
    EXPECT_NE(field(*description, "darkSvg"), field(JSONValue(bundle), "image/svg+xml"));
    EXPECT_TRUE(field(JSONValue(bundle), "image/svg+xml").startsWith(QStringLiteral("<svg")));
    EXPECT_TRUE(field(JSONValue(bundle), "image/png").startsWith(QStringLiteral("iVBORw0KGgo")));
    const JSONValue* hover = member(render, QStringLiteral("hover"));
    ASSERT_TRUE(hover);
    // One entry per bar, each a list of title and value pairs in which numbers have become text:
    // the total 3 for North is "3".
    EXPECT_EQ(field(*hover, "rows"), R"([[["region","North"],["total","3"]],[["region","South"],["total","5"]]])");
    const JSONValue* points = (*hover)[QStringLiteral("points")];
    ASSERT_TRUE(points && points->array());
    // Two bars, so two points, as many as there are rows in the readout.
    ASSERT_EQ(points->array()->size(), 2u);

    // The readout names a value as its axis does: "Sum of v", not Vega's "sum_v".
    const KernelChannel::Outcome summed = renderInSandbox(
        info, R"({"data":[],"parquet":{},"spec":"{\"data\":{\"values\":[{\"g\":\"a\",\"v\":1},{\"g\":\"a\",\"v\":2}]},)"
              R"(\"mark\":\"bar\",\"encoding\":{\"x\":{\"field\":\"g\",\"type\":\"nominal\"},)"
              R"(\"y\":{\"aggregate\":\"sum\",\"field\":\"v\",\"type\":\"quantitative\"}}}","width":480})");
    ASSERT_EQ(summed.status, KernelChannel::Status::ok) << printedText(summed).toStdString();
    ASSERT_EQ(summed.outputs.rows().size(), 1u);
    const JSONValue* summedRender = member(*summed.outputs.rows()[0].data, ExecutionOutputs::chartRenderMIME);
    ASSERT_TRUE(summedRender);
    const JSONValue* summedHover = (*summedRender)[QStringLiteral("hover")];
    ASSERT_TRUE(summedHover);
    // The two values of group "a", 1 and 2, form a single bar with the sum 3, so there is one
    // entry and not one per data row.
    EXPECT_EQ(field(*summedHover, "rows"), R"([[["g","a"],["Sum of v","3"]]])");

    // Each request stops at a different point: an unknown data id, a spec that does not parse, an
    // unknown mark, no mark, no data. The unreadable spec and the unknown mark share one message.
    const struct {
        const char* argument;
        const char* reason;
    } failures[] = {
        {R"({"data":[],"spec":"{\"data\":{\"name\":\"nosuch\"},\"mark\":\"bar\"}","width":480})", R"(No data cell has the id "nosuch".)"},
        {R"({"data":[],"spec":"{not json","width":480})", "The chart is not in the supported form."},
        {R"({"data":[],"spec":"{\"data\":{\"values\":[{\"a\":1}]},\"mark\":\"nosuchmark\"}","width":480})",
         "The chart is not in the supported form."},
        {R"({"data":[],"spec":"{\"data\":{\"values\":[{\"a\":1}]}}","width":480})", "The chart has no mark."},
        {R"({"data":[],"spec":"{\"mark\":\"bar\"}","width":480})", "The chart has no data."},
    };
    // The cases run one after another in the session that drew the charts above, so they also show
    // that a failed render leaves the kernel usable.
    for (const auto& c : failures) {
        const KernelChannel::Outcome failed = renderInSandbox(info, c.argument);
        EXPECT_EQ(failed.status, KernelChannel::Status::error) << c.reason;
        ASSERT_EQ(failed.outputs.rows().size(), 1u) << c.reason;
        const OutputRow& error = failed.outputs.rows()[0];
        EXPECT_EQ(error.evalue.value_or(QString()).toStdString(), c.reason);
        // The traceback is the reason alone, in one line, so no Python stack from the guest's
        // drawing code reaches the reader.
        EXPECT_EQ(error.traceback, std::vector<QString>{QString::fromUtf8(c.reason)}) << c.reason;
    }
    runTask(sandbox.host->stop(sandbox.notebookId, SessionEndReason::restart), test::sandboxTaskLimit);
}
