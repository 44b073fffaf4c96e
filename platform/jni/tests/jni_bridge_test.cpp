// The host bridge against a real, embedded JVM (with -Xcheck:jni), plus the
// glue's text and message parsing, which need no VM.
#include <gtest/gtest.h>
#include <jni.h>

#include <memory>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fw/log.h"
#include "host_messages.h"
#include "common/demoClass.h"
#include "jni_host_bridge.h"
#include "jni_text.h"

namespace {

// Both names use the slash-separated form that JNI's FindClass takes, not the dotted form of Java
// source.
constexpr const char* kProbe = "quibbleton/jnitest/BridgeProbe";
constexpr const char* kAbsent = "quibbleton/jnitest/NoSuchClass";

// Everything the VM prints; -Xcheck:jni reports misuse there and carries on.
std::string& vmOutput() {
    // A function-local static is built on first use, so the VM's print hook can append to it
    // whenever the VM first prints.
    static std::string out;
    return out;
}

// Passed to the VM as its "vfprintf" hook in startVM(). It formats each message once, keeps a copy
// for the tests to search and still prints it, so a failing run shows the VM's own words.
jint JNICALL captureVMOutput(FILE* fp, const char* fmt, va_list args) {
    char buf[4096];
    va_list copy;
    // Formatting consumes a va_list, so it works on a copy and leaves the VM's own list as it was.
    va_copy(copy, args);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    if (n > 0) {
        // vsnprintf returns the length the whole message needed, not what it wrote. A message of
        // 5000 characters gives n = 5000 while buf holds 4095 and a NUL, so the count is capped at
        // 4095 to keep append() inside the buffer.
        vmOutput().append(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
        std::fputs(buf, fp ? fp : stderr);
    }
    return n;
}

// Starts the VM on the first call and hands the same one to later callers, as a process can hold
// just one. The static also keeps a failure: after a null result there is no second attempt, and
// each fixture test stops in SetUp().
JavaVM* startVM() {
    static JavaVM* vm = [] {
        // The option array holds a bare pointer to these characters, so the string is static and
        // outlives the lambda.
        static std::string classPath = std::string("-Djava.class.path=") + QC_JNI_TEST_CLASSES;
        JavaVMOption options[3];
        options[0].optionString = classPath.data();
        options[1].optionString = const_cast<char*>("-Xcheck:jni");
        options[2].optionString = const_cast<char*>("vfprintf");
        // For the "vfprintf" option the VM reads the function from extraInfo; the option string
        // just names the hook.
        options[2].extraInfo = reinterpret_cast<void*>(&captureVMOutput);
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 3;
        args.options = options;
        // With JNI_FALSE an option the VM does not know makes the start fail, so the tests cannot
        // run with the JNI checks silently missing.
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        // Creating the VM also attaches the calling thread to it, which is why the test thread can
        // get an env without attaching itself.
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) return static_cast<JavaVM*>(nullptr);
        return created;
    }();
    return vm;
}

// Fixture for the tests that need the VM. Each test gets its own bridge and local reference frame,
// while the VM, the probe's record, the log record and the captured output are shared by the
// process and emptied in SetUp().
class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        JavaVM* vm = startVM();
        ASSERT_NE(vm, nullptr) << "could not start a JVM";
        // currentEnv() takes no VM, so the glue has to be told of it first.
        qcjni::setJavaVM(vm);
        env = qcjni::currentEnv();
        ASSERT_NE(env, nullptr);
        // This thread never returns to Java, so local references would pile up without a frame.
        ASSERT_EQ(env->PushLocalFrame(64), JNI_OK);
        fw::setLogQuiet(true);
        // Drops calls left over from an earlier test. It comes before the two clears below, so
        // whatever this look itself logs or prints is dropped too.
        takeCalls();
        fw::clearLogRecord();
        vmOutput().clear();
    }
    void TearDown() override {
        // googletest runs TearDown() even when an ASSERT in SetUp() has failed, so env may still
        // be null here.
        if (env) {
            EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
            // EXPECT lets the test go on, so a leftover exception is cleared here before it can
            // reach the next test on this thread.
            env->ExceptionClear();
            env->PopLocalFrame(nullptr);
        }
        // SetUp() emptied the output, so a warning found here was printed during this test.
        EXPECT_EQ(vmOutput().find("WARNING in native method"), std::string::npos) << vmOutput();
        fw::setLogQuiet(false);
    }

    // What the probe class recorded since the last look, "a|b|c".
    std::string takeCalls() {
        // With no Java method on the stack, FindClass uses the system class loader, which searches
        // the class path given in startVM().
        jclass cls = env->FindClass(kProbe);
        if (!cls) return "<no probe class>";
        jmethodID m = env->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;");
        auto s = static_cast<jstring>(env->CallStaticObjectMethod(cls, m));
        // The exception has to be cleared before further JNI calls are made. The marker text
        // matches no expected record, so the comparison in the test fails visibly.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            return "<takeCalls threw>";
        }
        std::string out = qcjni::fromJavaString(env, s);
        // Loops call this once per case, so its references are released at once instead of filling
        // the test's frame of 64.
        env->DeleteLocalRef(s);
        env->DeleteLocalRef(cls);
        return out;
    }
    bool logged(const std::string& part) const {
        for (const auto& l : fw::logRecord())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    JNIEnv* env = nullptr;
    // Maps roles to Java classes. Two roles share the probe class, and "absent" leads to a class
    // that cannot be found, which differs from a role missing from the map.
    qcjni::JniHostBridge bridge{{{"probe", kProbe}, {"absent", kAbsent}, {"bridge", kProbe}}};
};

// Covers void, object, array and int results, since JNI has a separate call function for each
// kind. The comparison is exact, so a second call or a leftover from the previous case would fail
// too.
TEST_F(JniBridgeTest, EachReturnKindIsCalledWithItsStringArguments) {
    struct Case {
        HostCall call;
        const char* recorded;
    };
    const Case cases[] = {
        {{"probe", "noArgs", "()V", {}}, "noArgs"},
        {{"probe", "two", "(Ljava/lang/String;Ljava/lang/String;)V", {"left", "right"}}, "two:left,right"},
        {{"probe", "returnsObject", "()Lquibbleton/jnitest/BridgeProbe;", {}}, "returnsObject"},
        {{"probe", "returnsArray", "(Ljava/lang/String;)[Ljava/lang/String;", {"x"}}, "returnsArray:x"},
        {{"probe", "returnsInt", "(Ljava/lang/String;)I", {"abc"}}, "returnsInt:abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call.method);
        EXPECT_TRUE(bridge.callStatic(c.call));
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(takeCalls(), c.recorded);
    }
    EXPECT_TRUE(fw::logRecord().empty());
}

TEST_F(JniBridgeTest, CallsLeaveNoLocalReferencesBehind) {
    // -Xcheck:jni warns once a frame holds more references than it asked room for.
    ASSERT_EQ(env->PushLocalFrame(16), JNI_OK);
    // Four calls a round take four ways out: an object returned, no class, no method, an exception
    // thrown. Over 100 rounds a single leaked reference on one of them would make 100, far beyond
    // the frame's 16.
    for (int i = 0; i < 100; ++i) {
        bridge.callStatic({"probe", "returnsArray", "(Ljava/lang/String;)[Ljava/lang/String;", {"x"}});
        bridge.callStatic({"absent", "noArgs", "()V", {}});
        bridge.callStatic({"probe", "missing", "()V", {}});
        bridge.callStatic({"probe", "throwsUp", "(Ljava/lang/String;)V", {"again"}});
    }
    env->PopLocalFrame(nullptr);
    EXPECT_EQ(vmOutput().find("exceeds capacity"), std::string::npos) << vmOutput();
}

// Two kinds of refusal are told apart: a class or method the host does not have stays silent,
// while a role or signature that is wrong in itself is logged. Both return false and leave the
// probe uncalled.
TEST_F(JniBridgeTest, WhatTheHostLacksReturnsFalseWithNothingPending) {
    struct Case {
        const char* why;
        HostCall call;
        const char* logPart;  // null: the bridge must stay silent, the game logs
    };
    const Case cases[] = {
        {"missing class", {"absent", "noArgs", "()V", {}}, nullptr},
        {"missing method", {"probe", "sendScreen", "(Ljava/lang/String;)V", {"Home"}}, nullptr},
        {"method with another signature", {"probe", "noArgs", "(Ljava/lang/String;)V", {"x"}}, nullptr},
        {"unknown role", {"nobody", "noArgs", "()V", {}}, "no host class for the role \"nobody\""},
        {"fewer parameters than arguments", {"probe", "two", "(Ljava/lang/String;)V", {"a", "b"}}, "not called"},
        {"a parameter that is not a string", {"probe", "returnsInt", "(I)I", {}}, "not called"},
        {"a broken return type", {"probe", "noArgs", "()Q", {}}, "not called"},
        {"no parameter list", {"probe", "noArgs", "V", {}}, "not called"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        fw::clearLogRecord();
        EXPECT_FALSE(bridge.callStatic(c.call));
        EXPECT_FALSE(env->ExceptionCheck());
        // Keeps an exception left by one failing case from spoiling the cases after it.
        env->ExceptionClear();
        EXPECT_EQ(takeCalls(), "");
        if (c.logPart) EXPECT_TRUE(logged(c.logPart));
        else EXPECT_TRUE(fw::logRecord().empty());
    }
}

TEST_F(JniBridgeTest, AnExceptionThrownByTheHostIsLoggedAndCleared) {
    // The result is true although the method threw: it says that the host's method was found and
    // called, not that it succeeded.
    EXPECT_TRUE(bridge.callStatic({"probe", "throwsUp", "(Ljava/lang/String;)V", {"boom"}}));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(takeCalls(), "throwsUp");
    EXPECT_TRUE(logged("java.lang.IllegalStateException: boom"));
}

TEST_F(JniBridgeTest, AStaleExceptionDoesNotBreakTheNextCall) {
    jclass rt = env->FindClass("java/lang/RuntimeException");
    ASSERT_NE(rt, nullptr);
    // ThrowNew leaves the exception pending in this thread, as careless code run before the bridge
    // might. Most JNI functions must not be called in that state, so the bridge has to deal with
    // it before looking up its class.
    env->ThrowNew(rt, "stale");
    env->DeleteLocalRef(rt);
    EXPECT_TRUE(bridge.callStatic({"probe", "noArgs", "()V", {}}));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(takeCalls(), "noArgs");
    EXPECT_TRUE(logged("stale"));
}

// The probe records code points in hex, so the check does not depend on how the VM prints text.
// The last character of the second case takes four bytes in UTF-8 and two units in UTF-16, yet
// must count as the single 1f600.
TEST_F(JniBridgeTest, TextReachesJavaAsTheSameCharacters) {
    struct Case {
        std::string utf8;
        const char* codePoints;
    };
    const Case cases[] = {
        {"", "codePoints:"},
        {"h\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80", "codePoints:68 e9 20 2713 20 1f600"},
        {std::string("a\0b", 3), "codePoints:61 0 62"},  // modified UTF-8 could not carry this NUL
        {"x\xffy", "codePoints:78 fffd 79"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePoints);
        EXPECT_TRUE(bridge.callStatic({"probe", "codePoints", "(Ljava/lang/String;)V", {c.utf8}}));
        EXPECT_EQ(takeCalls(), c.codePoints);
    }
    // And back: what Java hands over arrives as the UTF-8 that went in.
    const std::string text = "d\xc3\xa9j\xc3\xa0 \xf0\x9f\x98\x80";
    jstring js = qcjni::newJavaString(env, text);
    ASSERT_NE(js, nullptr);
    EXPECT_EQ(qcjni::fromJavaString(env, js), text);
    // A null Java string reads as empty text.
    EXPECT_EQ(qcjni::fromJavaString(env, nullptr), "");
}

TEST_F(JniBridgeTest, MessageBoxGoesToTheBridgeClassOrOnlyToTheLog) {
    bridge.showMessageBox("AdColony ad Available", "AdColony ad Available");
    EXPECT_EQ(takeCalls(), "box:AdColony ad Available,AdColony ad Available");
    EXPECT_TRUE(fw::logRecord().empty());

    // Here the role is known but its class cannot be found, so the title and text must end up in
    // the log.
    qcjni::JniHostBridge without(qcjni::ClassPaths{{"bridge", kAbsent}});
    without.showMessageBox("Title", "Text");
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(logged("jni: no host message box; \"Title\": Text"));
}

// Runs the game's own call through the process-wide bridge instead of the fixture's, so both the
// probe's record and the game's record of host calls are checked.
TEST_F(JniBridgeTest, TheFullScreenAdGoesToTheActivityBaseClass) {
    clearHostCallRecord();
    setHostBridge(std::make_unique<qcjni::JniHostBridge>(qcjni::ClassPaths{{"activity_base", kProbe}}));
    demoClass::ShowFullScreenAd();
    EXPECT_EQ(takeCalls(), "showInterstitialAd");
    ASSERT_EQ(hostCallRecord().size(), 1u);
    EXPECT_EQ(hostCallRecord()[0].signature, "()V");

    // A host without the method: nothing happens, nothing is pending.
    setHostBridge(std::make_unique<qcjni::JniHostBridge>(qcjni::ClassPaths{{"activity_base", kAbsent}}));
    demoClass::ShowFullScreenAd();
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(takeCalls(), "");
    // Takes the process-wide bridge away again, so later tests do not inherit it.
    setHostBridge(nullptr);
}

TEST_F(JniBridgeTest, AThreadTheVMDoesNotKnowGetsNoCall) {
    // Starts as true, so a false afterwards must have come from the call. join() makes the other
    // thread's write visible here.
    bool result = true;
    std::thread([&] { result = bridge.callStatic({"probe", "noArgs", "()V", {}}); }).join();
    EXPECT_FALSE(result);
    EXPECT_EQ(takeCalls(), "");
}

// A whole bad sequence gives one U+FFFD, not one per byte. For example ed a0 80 would decode to
// U+D800, a surrogate, and f4 90 80 80 to U+110000, one past the last code point.
TEST(JniText, MalformedUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string in;
        std::u16string out;
    };
    const Case cases[] = {
        {"plain", u"plain"},
        {"\xc3\xa9\xe2\x82\xac\xf0\x90\x8d\x88", u"\u00e9\u20ac\U00010348"},
        {"\x80z", u"\ufffdz"},                  // stray continuation byte
        {"\xc0\xafz", u"\ufffdz"},              // overlong '/'
        {"\xed\xa0\x80z", u"\ufffdz"},          // an encoded surrogate
        {"\xe2\x82z", u"\ufffdz"},              // truncated, next character kept
        {"\xf4\x90\x80\x80", u"\ufffd"},        // beyond U+10FFFF
        {"end\xe2", u"end\ufffd"},              // truncated at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(qcjni::utf8ToUtf16(c.in), c.out);
    }
    // The literal is split because a hex escape takes as many digits as follow, and "b" would be
    // read as one more.
    EXPECT_EQ(qcjni::utf16ToUtf8(u"a\xd800" "b"), "a\xef\xbf\xbd" "b");  // lone high surrogate
    EXPECT_EQ(qcjni::utf16ToUtf8(u"\xdc00"), "\xef\xbf\xbd");           // lone low surrogate
    EXPECT_EQ(qcjni::utf16ToUtf8(u"\U0001F600"), "\xf0\x9f\x98\x80");
}

// The name comes back decoded, but the parameters stay raw JSON text: "x" keeps its quotes, and a
// message without parameters gives an empty string. A fault anywhere refuses the message, even in
// a key nobody asked for, as with 01x.
TEST(HostMessages, NameAndParamsAreFoundAndBadTextIsRefused) {
    struct Case {
        const char* json;
        bool ok;
        const char* name;
        const char* params;
    };
    const Case cases[] = {
        {R"({"calling_method_name":"openStore","calling_method_params":{"id":[1,2.5e3,true,null]}})", true,
         "openStore", R"({"id":[1,2.5e3,true,null]})"},
        {R"( { "calling_method_params" : "x" , "other": -0.5, "calling_method_name" : "a\"b\u00e9" } )", true,
         "a\"b\xc3\xa9", R"("x")"},
        {R"({"calling_method_name":"ping"})", true, "ping", ""},
        {R"({"calling_method_name":"ping"} trailing)", false, "", ""},
        {R"({"calling_method_params":{}})", false, "", ""},
        {R"({"calling_method_name":42})", false, "", ""},
        {R"({"calling_method_name":"a","x":01x})", false, "", ""},
        {R"({"calling_method_name":"a")", false, "", ""},
        {R"(["calling_method_name","a"])", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        qcjni::HostMessage m;
        std::string error;
        EXPECT_EQ(qcjni::parseHostMessage(c.json, m, &error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(m.name, c.name);
            EXPECT_EQ(m.params, c.params);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
    // Deep nesting is refused, not recursed into without end.
    const std::string deep = R"({"calling_method_name":"a","calling_method_params":)" + std::string(100000, '[');
    qcjni::HostMessage m;
    std::string error;
    EXPECT_FALSE(qcjni::parseHostMessage(deep, m, &error));
    // The text also ends with its brackets open, so a refusal alone would prove little; the
    // wording shows that the depth limit stopped it.
    EXPECT_NE(error.find("too deep"), std::string::npos);
}

TEST(HostMessages, DeliveryRunsTheRegisteredHandlerOnly) {
    fw::setLogQuiet(true);
    fw::clearLogRecord();
    std::vector<std::string> got;
    // The handler holds a reference to the local vector, so it has to be removed before this test
    // returns.
    qcjni::addHostMessageHandler("share", [&](const std::string& p) { got.push_back(p); });
    EXPECT_TRUE(qcjni::deliverHostMessage(R"({"calling_method_name":"share","calling_method_params":[1]})"));
    EXPECT_FALSE(qcjni::deliverHostMessage(R"({"calling_method_name":"other"})"));
    EXPECT_FALSE(qcjni::deliverHostMessage("{"));
    qcjni::removeHostMessageHandlers();
    EXPECT_FALSE(qcjni::deliverHostMessage(R"({"calling_method_name":"share"})"));
    EXPECT_EQ(got, std::vector<std::string>{"[1]"});
    const auto& lines = fw::logRecord();
    // Three lines for four deliveries: the one that reached its handler logs nothing.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "host message \"other\": no handler");
    // rfind with position 0 can match just at the start, which makes this a prefix test.
    EXPECT_EQ(lines[1].rfind("host message ignored: ", 0), 0u);
    EXPECT_EQ(lines[2], "host message \"share\": no handler");
    fw::setLogQuiet(false);
}

}  // namespace
