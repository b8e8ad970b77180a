// The bridge to the Java side of the device: handles to Java classes and objects, static field
// reads, static and instance method calls, over JNI.
//
// On a phone the engine attaches the bridge to the running Java VM; on the desktop nothing is
// attached and Bridge::Attached() is false, so callers take their desktop path. The tests attach
// a real VM running Java stand-in classes of ours.
//
// Method signatures are built from the arguments and the declared return type, the way JNI wants
// them: int -> I, long -> J, boolean -> Z, String, long[], int[], and objects by the class they
// were declared as when they were obtained. A Java exception (a missing class or method
// included) is cleared on the Java side and thrown here as JavaException. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct JNIEnv_;
struct _jobject;
struct JavaVM_;

namespace sr::java {

class JavaException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A reference held on a Java object or class, released when the last copy goes.
class Handle {
  public:
    Handle() = default;
    [[nodiscard]] _jobject* Get() const { return ref_.get(); }
    explicit operator bool() const { return static_cast<bool>(ref_); }

  private:
    friend struct Access;
    std::shared_ptr<_jobject> ref_;
};

class Object;
using LongArray = std::vector<std::int64_t>;
using IntArray = std::vector<std::int32_t>;
using Arg =
    std::variant<std::int32_t, std::int64_t, bool, std::string, LongArray, IntArray, Object>;

// A handle to a Java object, with the class it was declared as ("android.os.VibrationEffect").
class Object {
  public:
    Object() = default;
    [[nodiscard]] bool IsNull() const { return !ref_; }
    [[nodiscard]] const std::string& DeclaredClass() const { return declaredClass_; }

    void Call(const std::string& method, const std::vector<Arg>& args = {}) const;
    [[nodiscard]] bool CallBool(const std::string& method, const std::vector<Arg>& args = {}) const;
    [[nodiscard]] Object CallObject(const std::string& method, const std::string& returnClass,
                                    const std::vector<Arg>& args = {}) const;

  private:
    friend struct Access;
    Handle ref_;
    std::string declaredClass_;
};

// A handle to a Java class, by its binary name ("android.os.Build$VERSION").
class Class {
  public:
    // Throws JavaException when the class cannot be found.
    explicit Class(const std::string& name);
    [[nodiscard]] const std::string& Name() const { return name_; }

    [[nodiscard]] std::int32_t GetStaticInt(const std::string& field) const;
    [[nodiscard]] Object GetStaticObject(const std::string& field,
                                         const std::string& fieldClass) const;
    [[nodiscard]] Object CallStaticObject(const std::string& method, const std::string& returnClass,
                                          const std::vector<Arg>& args = {}) const;

  private:
    friend struct Access;
    Handle ref_;
    std::string name_;
};

// The VM the bridge talks to (an engine singleton).
class Bridge {
  public:
    // Attaches to a running VM (null detaches). The calling thread becomes the bridge's thread.
    static void Attach(JavaVM_* vm);
    [[nodiscard]] static bool Attached();
    [[nodiscard]] static JNIEnv_* Env();
};

}  // namespace sr::java
