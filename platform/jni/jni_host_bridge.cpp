/*
 * Carries the game's host calls into static Java methods and converts text between UTF-8 and Java
 * strings. callStatic takes the calling thread's environment, turns the role into a class path,
 * checks the signature against the arguments, finds class and method, builds the Java strings and
 * makes the call, discarding its result. The shared state is the VM pointer, which setJavaVM must
 * store first; until then calls are logged and dropped. Exceptions are cleared here, so callStatic
 * leaves none pending for the game or the next JNI call.
 */
#include "jni_host_bridge.h"

#include <atomic>
#include <vector>

#include "fw/log.h"
#include "jni_text.h"

namespace qcjni {

namespace {
std::atomic<JavaVM*> gVM{nullptr};

// What a JNI signature asks of a call: its parameters must all be strings
// (that is all the game ever passes) and its return kind picks the call.
struct ParsedSignature {
    // Stays false until the whole signature is accepted; until then the other fields may be half
    // filled.
    bool ok = false;
    std::size_t stringParams = 0;
    char returns = 'V';  // 'V', 'L' (object or array), or a primitive letter
};

ParsedSignature parseSignature(const std::string& sig) {
    ParsedSignature p;
    static const std::string kString = "Ljava/lang/String;";
    if (sig.empty() || sig[0] != '(') return p;
    std::size_t i = 1;
    while (i < sig.size() && sig[i] != ')') {
        if (sig.compare(i, kString.size(), kString) != 0) return p;
        i += kString.size();
        ++p.stringParams;
    }
    if (i >= sig.size()) return p;
    const std::string ret = sig.substr(i + 1);
    if (ret.empty()) return p;
    switch (ret[0]) {
        case 'V': case 'Z': case 'B': case 'C': case 'S': case 'I': case 'J': case 'F': case 'D':
            if (ret.size() != 1) return p;
            p.returns = ret[0];
            break;
        case 'L':
            // The shortest object type is a letter between L and the semicolon, so "L;" is
            // refused.
            if (ret.back() != ';' || ret.size() < 3) return p;
            p.returns = 'L';
            break;
        case '[':
            // Arrays are objects to JNI and use the same call. The element type isn't checked
            // here; the method lookup compares the full signature.
            p.returns = 'L';
            break;
        default:
            return p;
    }
    p.ok = true;
    return p;
}

std::string describe(const HostCall& c) { return c.className + "." + c.method + c.signature; }

// Releases every local reference made for one call, whatever way it leaves.
struct LocalRefs {
    // The list may hold null, since a Java method can return null. Without the release, references
    // would pile up until the outer native method returns to Java.
    JNIEnv* env;
    std::vector<jobject> refs;
    ~LocalRefs() {
        for (jobject r : refs)
            if (r) env->DeleteLocalRef(r);
    }
};
}  // namespace

void setJavaVM(JavaVM* vm) { gVM.store(vm); }
JavaVM* javaVM() { return gVM.load(); }

// GetEnv only asks and doesn't attach the thread, so an unattached one gets null.
JNIEnv* currentEnv() {
    JavaVM* vm = gVM.load();
    if (!vm) return nullptr;
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_4) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(env);
}

// Goes through UTF-16 because NewStringUTF expects the JVM's modified UTF-8, which encodes
// characters above U+FFFF differently. The caller owns the local reference.
jstring newJavaString(JNIEnv* env, const std::string& utf8) {
    const std::u16string u = utf8ToUtf16(utf8);
    static const jchar kEmpty = 0;
    // Gives NewString a real address even when the length is zero.
    const jchar* chars = u.empty() ? &kEmpty : reinterpret_cast<const jchar*>(u.data());
    jstring s = env->NewString(chars, static_cast<jsize>(u.size()));
    if (!s) clearPendingException(env, "making a Java string");
    return s;
}

// GetStringRegion copies the characters out, so there is no pinned buffer to release. The length
// counts UTF-16 units, not characters.
std::string fromJavaString(JNIEnv* env, jstring s) {
    if (!s) return {};
    const jsize n = env->GetStringLength(s);
    std::u16string u(static_cast<std::size_t>(n), u'\0');
    if (n > 0) env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(u.data()));
    return utf16ToUtf8(u);
}

bool clearPendingException(JNIEnv* env, const std::string& context) {
    if (!env->ExceptionCheck()) return false;
    // The throwable must be fetched before the clear, which forgets it, and the clear must come
    // before the lookups below, which are not allowed while an exception is pending.
    jthrowable t = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string what = "(unknown)";
    if (t) {
        // Throwable.toString names the class and the message, enough for a debug line.
        jclass cls = env->GetObjectClass(t);
        jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
        if (toString) {
            auto text = static_cast<jstring>(env->CallObjectMethod(t, toString));
            // toString is Java code and may throw as well; that second exception is dropped and
            // the text stays "(unknown)".
            if (env->ExceptionCheck()) env->ExceptionClear();
            else if (text) what = fromJavaString(env, text);
            if (text) env->DeleteLocalRef(text);
        } else if (env->ExceptionCheck()) {
            env->ExceptionClear();
        }
        if (cls) env->DeleteLocalRef(cls);
        env->DeleteLocalRef(t);
    }
    fw::log("jni: %s: Java exception %s", context.c_str(), what.c_str());
    return true;
}

// False means the method was not reached: no environment, role, fitting signature, class or
// method. Once the method is found the result is true, even if an argument could not be made or
// the Java code threw.
bool JniHostBridge::callStatic(const HostCall& call) {
    JNIEnv* env = currentEnv();
    if (!env) {
        fw::logOnce("jni-no-env", "jni: host call %s on a thread without a Java environment: dropped",
                    describe(call).c_str());
        return false;
    }
    const auto cls_it = classes_.find(call.className);
    // An empty path counts as no class, just like a missing role.
    if (cls_it == classes_.end() || cls_it->second.empty()) {
        fw::log("jni: host call %s: no host class for the role \"%s\"", describe(call).c_str(),
                call.className.c_str());
        return false;
    }
    const ParsedSignature sig = parseSignature(call.signature);
    if (!sig.ok || sig.stringParams != call.args.size()) {
        // Calling through a signature the arguments do not fit would corrupt the VM.
        fw::log("jni: host call %s: signature does not take %zu string argument(s); not called",
                describe(call).c_str(), call.args.size());
        return false;
    }
    // Never start with someone else's exception pending: every JNI call below would be undefined.
    clearPendingException(env, "before host call " + describe(call));

    // Declared before the first reference is made, so each return below releases what exists by
    // then.
    LocalRefs refs{env, {}};
    jclass cls = env->FindClass(cls_it->second.c_str());
    if (!cls) {
        env->ExceptionClear();  // NoClassDefFoundError: the host simply lacks the class
        return false;
    }
    refs.refs.push_back(cls);
    jmethodID method = env->GetStaticMethodID(cls, call.method.c_str(), call.signature.c_str());
    if (!method) {
        env->ExceptionClear();  // NoSuchMethodError
        return false;
    }
    // The "A" call variants take their arguments from an array, which suits a count known only at
    // run time.
    std::vector<jvalue> args(call.args.size());
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        jstring s = newJavaString(env, call.args[i]);
        if (!s) {
            fw::log("jni: host call %s: could not make argument %zu; not called", describe(call).c_str(), i);
            return true;  // the host has the method; the call just could not be made
        }
        refs.refs.push_back(s);
        args[i].l = s;
    }
    const jvalue* a = args.empty() ? nullptr : args.data();
    // JNI has one call function per return type and the choice must match the method. Only an
    // object result is kept, as a local reference to be released.
    switch (sig.returns) {
        case 'V': env->CallStaticVoidMethodA(cls, method, a); break;
        case 'L': refs.refs.push_back(env->CallStaticObjectMethodA(cls, method, a)); break;
        case 'Z': env->CallStaticBooleanMethodA(cls, method, a); break;
        case 'B': env->CallStaticByteMethodA(cls, method, a); break;
        case 'C': env->CallStaticCharMethodA(cls, method, a); break;
        case 'S': env->CallStaticShortMethodA(cls, method, a); break;
        case 'I': env->CallStaticIntMethodA(cls, method, a); break;
        case 'J': env->CallStaticLongMethodA(cls, method, a); break;
        case 'F': env->CallStaticFloatMethodA(cls, method, a); break;
        case 'D': env->CallStaticDoubleMethodA(cls, method, a); break;
    }
    // Left pending, the exception would make later JNI calls undefined and surface in Java when
    // the native method returns.
    clearPendingException(env, "host call " + describe(call));
    return true;
}

void JniHostBridge::showMessageBox(const std::string& title, const std::string& text) {
    // Title and text fill the signature's two String parameters in this order; both being Strings,
    // a swap would go unnoticed by the check.
    HostCall call{"bridge", kMessageBoxMethod, kMessageBoxSignature, {title, text}};
    if (!callStatic(call)) fw::log("jni: no host message box; \"%s\": %s", title.c_str(), text.c_str());
}

}  // namespace qcjni
