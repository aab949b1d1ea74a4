#pragma once
#ifdef VORMIX_JNI
#include <jni.h>

#include <string>

#include "sdk/native/NativeHelper.h"

namespace sdk::native {

/// The phone's native helper: each call looks up the Java class "com/helper/GameHelper" and
/// calls one of its static methods with the arguments as Java values, in order; nothing is
/// cached between calls. The calling thread is attached to the VM when it is not yet. A missing
/// class or method, or an exception thrown by the Java side, is logged (one line, with the
/// method's name), cleared and the call ends; a test-id query then answers "". Built with the
/// CMake option VORMIX_JNI.
class JniHelper : public NativeHelper {
  public:
    /// The class every call goes to.
    static constexpr const char* CLASS = "com/helper/GameHelper";

    explicit JniHelper(JavaVM* vm) : vm_(vm) {}

    void authenLeaderboard(const std::string& idLeaderboard) override;
    void SubmitScore(int score, const std::string& idLeaderboard) override;
    void ShowLeaderboard() override;
    void ShareText(const std::string& text) override;
    void ShareFBImage(const std::string& imagePath, const std::string& url,
                      const std::string& title) override;
    std::string GetDeviceTestAdmob() override;
    std::string GetDeviceTestFb() override;

  private:
    struct Call;
    std::string CallString(const char* method);

    JavaVM* vm_;
};

}  // namespace sdk::native
#endif
