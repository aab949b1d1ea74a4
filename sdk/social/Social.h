#pragma once
#include <functional>

/// The social-network SDK, used only to initialise and to report an app activation. The
/// stand-in initialises at once (the completion runs inside Init) and records the activations.
/// Main thread only.
namespace sdk::social {

class Social {
  public:
    /// Whether Init has completed.
    static bool IsInitialized();
    /// Initialises the SDK; `onInitComplete` runs once it is ready.
    static void Init(std::function<void()> onInitComplete);
    /// Reports that the app was activated.
    static void ActivateApp();
    /// Activations reported so far.
    static int Activations();
    /// Back to uninitialised with no activations (a new run).
    static void Reset();
};

}  // namespace sdk::social
