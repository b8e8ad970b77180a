// The Java bridge in a build without JNI (the web build: -DSTACKRUN_JNI=OFF): no VM can be
// attached, so Bridge::Attached() stays false and callers take their path for devices without
// Java; reaching for a Java class anyway is a JavaException, as a missing class is with a VM.
#include "platform/java.h"

namespace sr::java {
namespace {

[[noreturn]] void NoJava(const std::string& what) {
    throw JavaException(what + ": this build has no Java VM");
}

}  // namespace

void Object::Call(const std::string& method, const std::vector<Arg>&) const {
    NoJava(method);
}

bool Object::CallBool(const std::string& method, const std::vector<Arg>&) const {
    NoJava(method);
}

Object Object::CallObject(const std::string& method, const std::string&,
                          const std::vector<Arg>&) const {
    NoJava(method);
}

Class::Class(const std::string& name) : name_(name) {
    NoJava(name);
}

std::int32_t Class::GetStaticInt(const std::string& field) const {
    NoJava(field);
}

Object Class::GetStaticObject(const std::string& field, const std::string&) const {
    NoJava(field);
}

Object Class::CallStaticObject(const std::string& method, const std::string&,
                               const std::vector<Arg>&) const {
    NoJava(method);
}

void Bridge::Attach(JavaVM_* vm) {
    if (vm != nullptr) NoJava("Bridge::Attach");
}

bool Bridge::Attached() {
    return false;
}

JNIEnv_* Bridge::Env() {
    return nullptr;
}

}  // namespace sr::java
