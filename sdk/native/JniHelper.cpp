/*
 * Forwards each helper request to a static method of one Java class over JNI. Every request builds
 * a Call on the stack, which finds this thread's environment, the class and the method id, and
 * gives up when ok() says one is lacking. After the Java call, Failed() clears an exception, and
 * the local references made on the way are dropped. The two queries that bring a string back share
 * CallString.
 */
#ifdef VORMIX_JNI
#include "sdk/native/JniHelper.h"

#include "engine/core/Log.h"

namespace sdk::native {

// One call: the environment of this thread, the class and the static method, found afresh.
struct JniHelper::Call {
    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    jmethodID method = nullptr;
    const char* name;

    Call(JavaVM* vm, const char* methodName, const char* signature) : name(methodName) {
        // GetEnv succeeds only on a thread the VM already knows; another thread is attached here
        // and stays attached after the call.
        if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK &&
            vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
            env = nullptr;
            engine::Log(std::string("native helper: no Java VM for ") + name);
            return;
        }
        cls = env->FindClass(CLASS);
        // Few JNI functions may run while an exception is pending, so a failed class lookup is
        // cleared before the method is looked up.
        if (!Failed() && cls) method = env->GetStaticMethodID(cls, name, signature);
        if (Failed()) method = nullptr;
    }
    ~Call() {
        // On a natively attached thread no return to Java frees local references, so each call
        // releases its own.
        if (env && cls) env->DeleteLocalRef(cls);
    }
    bool ok() const { return env != nullptr && method != nullptr; }
    jstring Text(const std::string& s) { return env->NewStringUTF(s.c_str()); }
    // An exception from the Java side is said and cleared: it must not cross into the game.
    bool Failed() {
        if (!env || !env->ExceptionCheck()) return false;
        env->ExceptionDescribe();
        env->ExceptionClear();
        engine::Log(std::string("native helper: ") + name + " failed on the Java side");
        return true;
    }
    void Drop(jobject o) {
        if (o) env->DeleteLocalRef(o);
    }
};

void JniHelper::authenLeaderboard(const std::string& idLeaderboard) {
    Call c(vm_, "authenLeaderboard", "(Ljava/lang/String;)V");
    if (!c.ok()) return;
    jstring id = c.Text(idLeaderboard);
    c.env->CallStaticVoidMethod(c.cls, c.method, id);
    c.Failed();
    c.Drop(id);
}

void JniHelper::SubmitScore(int score, const std::string& idLeaderboard) {
    // The signature reads int, then String, returning void. The variadic call below is not checked
    // against it, so order and types must agree.
    Call c(vm_, "SubmitScore", "(ILjava/lang/String;)V");
    if (!c.ok()) return;
    jstring id = c.Text(idLeaderboard);
    c.env->CallStaticVoidMethod(c.cls, c.method, static_cast<jint>(score), id);
    c.Failed();
    c.Drop(id);
}

void JniHelper::ShowLeaderboard() {
    Call c(vm_, "ShowLeaderboard", "()V");
    if (!c.ok()) return;
    c.env->CallStaticVoidMethod(c.cls, c.method);
    c.Failed();
}

void JniHelper::ShareText(const std::string& text) {
    Call c(vm_, "ShareText", "(Ljava/lang/String;)V");
    if (!c.ok()) return;
    jstring t = c.Text(text);
    c.env->CallStaticVoidMethod(c.cls, c.method, t);
    c.Failed();
    c.Drop(t);
}

void JniHelper::ShareFBImage(const std::string& imagePath, const std::string& url,
                             const std::string& title) {
    Call c(vm_, "ShareFBImage", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    if (!c.ok()) return;
    jstring p = c.Text(imagePath), u = c.Text(url), t = c.Text(title);
    c.env->CallStaticVoidMethod(c.cls, c.method, p, u, t);
    c.Failed();
    c.Drop(p);
    c.Drop(u);
    c.Drop(t);
}

std::string JniHelper::CallString(const char* method) {
    Call c(vm_, method, "()Ljava/lang/String;");
    if (!c.ok()) return {};
    auto result = static_cast<jstring>(c.env->CallStaticObjectMethod(c.cls, c.method));
    // Failed() is asked first so that a pending exception is cleared even when the result is null.
    if (c.Failed() || !result) return {};
    const char* chars = c.env->GetStringUTFChars(result, nullptr);
    // Copied before the release, because the characters belong to the VM.
    std::string out = chars ? chars : "";
    if (chars) c.env->ReleaseStringUTFChars(result, chars);
    c.Drop(result);
    return out;
}

std::string JniHelper::GetDeviceTestAdmob() {
    return CallString("GetDeviceTestAdmob");
}

std::string JniHelper::GetDeviceTestFb() {
    return CallString("GetDeviceTestFb");
}

}  // namespace sdk::native
#endif
