// The JNI bridge against a recording "com.helper.GameHelper" in a Java VM started through the
// invocation API: method names, argument order and types, the two string results, and an
// exception on the Java side that the game never sees.
#include <gtest/gtest.h>
#include <jni.h>

#include <string>

#include "engine/core/Log.h"
#include "sdk/native/JniHelper.h"

namespace {

// One VM per process: the invocation API cannot make a second.
JavaVM* Vm() {
    static JavaVM* vm = [] {
        std::string classpath = std::string("-Djava.class.path=") + VORMIX_JAVA_CLASSES;
        JavaVMOption options[] = {{const_cast<char*>(classpath.c_str()), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        JavaVM* made = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&made, reinterpret_cast<void**>(&env), &args) != JNI_OK)
            return (JavaVM*)nullptr;
        return made;
    }();
    return vm;
}

std::string Recorded(JNIEnv* env) {
    jclass cls = env->FindClass("com/helper/GameHelper");
    jmethodID calls = env->GetStaticMethodID(cls, "calls", "()Ljava/lang/String;");
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, calls));
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::string out = chars;
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

TEST(JniBridge, CallsTheJavaHelperByNameWithArgumentsInOrder) {
    JavaVM* vm = Vm();
    ASSERT_NE(vm, nullptr);
    JNIEnv* env = nullptr;
    ASSERT_EQ(vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6), JNI_OK);
    sdk::native::JniHelper helper(vm);
    helper.authenLeaderboard("board");
    helper.SubmitScore(-7, "board");
    helper.ShowLeaderboard();
    helper.ShareText("https://a.test/é");
    helper.ShareFBImage("/data/screenshot.jpg", "https://a.test", "Vormix");
    EXPECT_EQ(helper.GetDeviceTestAdmob(), "admob-id");
    EXPECT_EQ(helper.GetDeviceTestFb(), "");
    EXPECT_EQ(Recorded(env),
              "authenLeaderboard board\n"
              "SubmitScore -7 board\n"
              "ShowLeaderboard\n"
              "ShareText https://a.test/é\n"
              "ShareFBImage /data/screenshot.jpg https://a.test Vormix\n"
              "GetDeviceTestAdmob\n"
              "GetDeviceTestFb\n");

    // An exception in the Java code is logged and cleared; the next call works.
    jclass cls = env->FindClass("com/helper/GameHelper");
    env->SetStaticBooleanField(cls, env->GetStaticFieldID(cls, "failNext", "Z"), JNI_TRUE);
    engine::LogCapture log;
    EXPECT_EQ(helper.GetDeviceTestAdmob(), "");
    EXPECT_TRUE(log.Contains("GetDeviceTestAdmob failed on the Java side"));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(helper.GetDeviceTestAdmob(), "admob-id");
}

}  // namespace
