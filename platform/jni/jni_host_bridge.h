// The host bridge of the Android build: each call the game makes becomes a
// static Java method call on the host class that plays the call's role.
#pragma once

#include <jni.h>

#include <map>
#include <string>

#include "common/HostBridge.h"

namespace qcjni {

// The virtual machine the library was loaded into (kept by JNI_OnLoad).
void setJavaVM(JavaVM* vm);
JavaVM* javaVM();
// The calling thread's environment; null before load or on a thread the VM
// does not know (the glue never attaches threads of its own).
JNIEnv* currentEnv();

// A new local Java string, or null (with nothing pending) if the VM is out of memory.
jstring newJavaString(JNIEnv* env, const std::string& utf8);
// A null reference gives an empty text.
std::string fromJavaString(JNIEnv* env, jstring s);
// Clears a pending exception and logs what it was; true if there was one.
bool clearPendingException(JNIEnv* env, const std::string& context);

// Host class paths ("com/example/Name") by the roles HostCall names.
using ClassPaths = std::map<std::string, std::string>;

// The bridge's message box goes to this static method of the "bridge" role's class.
inline constexpr const char* kMessageBoxMethod = "showMessageBox";
inline constexpr const char* kMessageBoxSignature = "(Ljava/lang/String;Ljava/lang/String;)V";

class JniHostBridge : public HostBridge {
public:
    explicit JniHostBridge(ClassPaths classes) : classes_(std::move(classes)) {}

    // Looks the class and the static method up on every call (nothing is kept
    // that could outlive a class unload). A missing role, class or method
    // returns false, silently: the game decides what to log. The arguments
    // must match the signature's String parameters one for one.
    bool callStatic(const HostCall& call) override;
    // Missing host method: a log line, nothing else.
    void showMessageBox(const std::string& title, const std::string& text) override;

    const ClassPaths& classes() const { return classes_; }

private:
    ClassPaths classes_;
};

}  // namespace qcjni
