// The Java bridge over JNI: local references live for one call, handles hold global ones.
#include <jni.h>

#include "platform/java.h"

namespace sr::java {

namespace {

JavaVM* g_vm = nullptr;
// A JNIEnv is valid only on the thread it was obtained for, which is why the bridge is tied to the
// thread that called Attach().
JNIEnv* g_env = nullptr;

JNIEnv& Env() {
    if (!g_env) throw JavaException("no Java VM is attached");
    return *g_env;
}

// "android.os.Build$VERSION" -> "android/os/Build$VERSION"
std::string InternalName(std::string name) {
    // Only dots change; the '$' before a nested class is already what JNI expects.
    for (char& c : name)
        if (c == '.') c = '/';
    return name;
}

// Names other than these four are taken as classes: "java.lang.String" becomes
// "Ljava/lang/String;".
std::string TypeSignature(const std::string& className) {
    if (className == "int") return "I";
    if (className == "long") return "J";
    if (className == "boolean") return "Z";
    if (className == "void") return "V";
    return "L" + InternalName(className) + ";";
}

// Throws the pending Java exception, if any, as a JavaException with its text.
void ThrowIfPending(JNIEnv& env, const std::string& what) {
    if (!env.ExceptionCheck()) return;
    jthrowable thrown = env.ExceptionOccurred();
    // Cleared before the text is fetched, because JNI does not allow ordinary calls such as
    // GetMethodID while an exception is pending.
    env.ExceptionClear();
    std::string text = what;
    if (thrown) {
        jclass cls = env.GetObjectClass(thrown);
        jmethodID toString = env.GetMethodID(cls, "toString", "()Ljava/lang/String;");
        if (toString) {
            auto str = static_cast<jstring>(env.CallObjectMethod(thrown, toString));
            if (str && !env.ExceptionCheck()) {
                const char* chars = env.GetStringUTFChars(str, nullptr);
                text += ": " + std::string(chars ? chars : "");
                if (chars) env.ReleaseStringUTFChars(str, chars);
            }
            // toString() may itself throw; that second exception is dropped and the message is
            // just `what`.
            env.ExceptionClear();
            if (str) env.DeleteLocalRef(str);
        }
        env.DeleteLocalRef(cls);
        env.DeleteLocalRef(thrown);
    }
    throw JavaException(text);
}

// Arguments converted for one call; their local references go with it.
class CallArgs {
  public:
    // Convert() appends each argument's type code as it goes, so signature and values share one
    // order. An int and a string, with return type boolean, give "(ILjava/lang/String;)Z".
    CallArgs(JNIEnv& env, const std::vector<Arg>& args) : env_(env) {
        signature_ = "(";
        for (const Arg& arg : args) values_.push_back(Convert(arg));
        signature_ += ")";
    }
    // Also runs when a JavaException unwinds the caller. The object has to outlive the Java call,
    // since Values() refers to these local references.
    ~CallArgs() {
        for (jobject local : locals_) env_.DeleteLocalRef(local);
    }
    // A copy would delete the same local references a second time.
    CallArgs(const CallArgs&) = delete;
    CallArgs& operator=(const CallArgs&) = delete;

    [[nodiscard]] std::string Signature(const std::string& returnClass) const {
        return signature_ + TypeSignature(returnClass);
    }
    [[nodiscard]] const jvalue* Values() const { return values_.data(); }

  private:
    jvalue Convert(const Arg& arg);

    JNIEnv& env_;
    std::string signature_;
    std::vector<jvalue> values_;
    // Holds only references created by Convert(); those taken from Object arguments stay with
    // their handles.
    std::vector<jobject> locals_;
};

}  // namespace

// The friend through which this code reaches the private references of Handle, Object and Class.
struct Access {
    // Takes over `local`: it is deleted here, so callers must not use it afterwards. The global
    // reference replacing it stays valid beyond the current call. A null local gives an empty
    // Handle, which is how a null Java result becomes IsNull().
    static Handle Global(jobject local) {
        Handle r;
        if (!local) return r;
        jobject global = Env().NewGlobalRef(local);
        Env().DeleteLocalRef(local);
        // g_env is read when the last copy goes, not when the handle is made, so a handle released
        // after Attach(nullptr) makes no JNI call.
        r.ref_ = std::shared_ptr<_jobject>(global, [](jobject g) {
            if (g_env && g) g_env->DeleteGlobalRef(g);
        });
        return r;
    }
    // The declared class is kept even for a null object, so that passing it on as an argument
    // still yields the right signature.
    static Object MakeObject(jobject local, std::string declaredClass) {
        Object o;
        o.ref_ = Global(local);
        o.declaredClass_ = std::move(declaredClass);
        return o;
    }
    static jobject Raw(const Object& o) { return o.ref_.Get(); }
    static jclass Raw(const Class& c) { return static_cast<jclass>(c.ref_.Get()); }
    static void SetClass(Class& c, jobject local) { c.ref_ = Global(local); }
};

namespace {

jvalue CallArgs::Convert(const Arg& arg) {
    jvalue v{};
    if (const auto* i = std::get_if<std::int32_t>(&arg)) {
        signature_ += "I";
        v.i = *i;
    } else if (const auto* l = std::get_if<std::int64_t>(&arg)) {
        signature_ += "J";
        v.j = *l;
    } else if (const auto* b = std::get_if<bool>(&arg)) {
        signature_ += "Z";
        v.z = *b ? JNI_TRUE : JNI_FALSE;
    } else if (const auto* s = std::get_if<std::string>(&arg)) {
        signature_ += "Ljava/lang/String;";
        v.l = env_.NewStringUTF(s->c_str());
        locals_.push_back(v.l);
    } else if (const auto* la = std::get_if<LongArray>(&arg)) {
        signature_ += "[J";
        jlongArray array = env_.NewLongArray(static_cast<jsize>(la->size()));
        // Copied element by element because jlong and std::int64_t may be distinct types of the
        // same size, whose pointers do not convert.
        std::vector<jlong> copy(la->begin(), la->end());
        env_.SetLongArrayRegion(array, 0, static_cast<jsize>(copy.size()), copy.data());
        v.l = array;
        locals_.push_back(v.l);
    } else if (const auto* ia = std::get_if<IntArray>(&arg)) {
        signature_ += "[I";
        jintArray array = env_.NewIntArray(static_cast<jsize>(ia->size()));
        std::vector<jint> copy(ia->begin(), ia->end());
        env_.SetIntArrayRegion(array, 0, static_cast<jsize>(copy.size()), copy.data());
        v.l = array;
        locals_.push_back(v.l);
    } else {
        const Object& o = std::get<Object>(arg);
        // JNI matches a method by its exact signature, so the declared class counts, not the
        // run-time one: an object obtained as a subclass will not match a parameter of the base
        // type. A default-made Object passes as a null java.lang.Object.
        signature_ +=
            TypeSignature(o.DeclaredClass().empty() ? "java.lang.Object" : o.DeclaredClass());
        v.l = Access::Raw(o);
    }
    return v;
}

jmethodID InstanceMethod(JNIEnv& env, jobject target, const std::string& name,
                         const std::string& signature) {
    // Checked first because GetObjectClass() must not be given null. The lookup then uses the
    // target's run-time class, which finds inherited methods too.
    if (!target) throw JavaException("call of " + name + " on a null Java object");
    jclass cls = env.GetObjectClass(target);
    jmethodID id = env.GetMethodID(cls, name.c_str(), signature.c_str());
    env.DeleteLocalRef(cls);
    ThrowIfPending(env, "no method " + name + signature);
    return id;
}

}  // namespace

void Object::Call(const std::string& method, const std::vector<Arg>& args) const {
    JNIEnv& env = Env();
    // Arguments are converted before the lookup because the signature comes from them. The other
    // calls taking arguments keep this order.
    CallArgs call(env, args);
    jmethodID id = InstanceMethod(env, Access::Raw(*this), method, call.Signature("void"));
    env.CallVoidMethodA(Access::Raw(*this), id, call.Values());
    ThrowIfPending(env, method);
}

bool Object::CallBool(const std::string& method, const std::vector<Arg>& args) const {
    JNIEnv& env = Env();
    CallArgs call(env, args);
    jmethodID id = InstanceMethod(env, Access::Raw(*this), method, call.Signature("boolean"));
    jboolean result = env.CallBooleanMethodA(Access::Raw(*this), id, call.Values());
    // After a Java exception `result` means nothing, so the check comes before it is used.
    ThrowIfPending(env, method);
    return result == JNI_TRUE;
}

Object Object::CallObject(const std::string& method, const std::string& returnClass,
                          const std::vector<Arg>& args) const {
    JNIEnv& env = Env();
    CallArgs call(env, args);
    jmethodID id = InstanceMethod(env, Access::Raw(*this), method, call.Signature(returnClass));
    jobject result = env.CallObjectMethodA(Access::Raw(*this), id, call.Values());
    ThrowIfPending(env, method);
    return Access::MakeObject(result, returnClass);
}

Class::Class(const std::string& name) : name_(name) {
    JNIEnv& env = Env();
    jclass cls = env.FindClass(InternalName(name).c_str());
    ThrowIfPending(env, "no Java class " + name);
    if (!cls) throw JavaException("no Java class " + name);
    // Turns the local class reference into a global one, so the Class can be kept and used in
    // later calls.
    Access::SetClass(*this, cls);
}

std::int32_t Class::GetStaticInt(const std::string& field) const {
    JNIEnv& env = Env();
    // The "I" makes the lookup match int fields only; a field of another type is reported as
    // missing.
    jfieldID id = env.GetStaticFieldID(Access::Raw(*this), field.c_str(), "I");
    ThrowIfPending(env, "no static int " + name_ + "." + field);
    jint value = env.GetStaticIntField(Access::Raw(*this), id);
    ThrowIfPending(env, field);
    return value;
}

Object Class::GetStaticObject(const std::string& field, const std::string& fieldClass) const {
    JNIEnv& env = Env();
    jfieldID id =
        env.GetStaticFieldID(Access::Raw(*this), field.c_str(), TypeSignature(fieldClass).c_str());
    ThrowIfPending(env, "no static field " + name_ + "." + field);
    jobject value = env.GetStaticObjectField(Access::Raw(*this), id);
    ThrowIfPending(env, field);
    return Access::MakeObject(value, fieldClass);
}

Object Class::CallStaticObject(const std::string& method, const std::string& returnClass,
                               const std::vector<Arg>& args) const {
    JNIEnv& env = Env();
    CallArgs call(env, args);
    // Kept in a variable because both the lookup and the error text need it.
    std::string signature = call.Signature(returnClass);
    jmethodID id = env.GetStaticMethodID(Access::Raw(*this), method.c_str(), signature.c_str());
    ThrowIfPending(env, "no static method " + name_ + "." + method + signature);
    jobject result = env.CallStaticObjectMethodA(Access::Raw(*this), id, call.Values());
    ThrowIfPending(env, method);
    return Access::MakeObject(result, returnClass);
}

// Clearing g_env first means a null `vm` leaves the bridge detached. GetEnv() succeeds on a thread
// the VM already knows, such as one started by Java; otherwise the calling thread is attached now.
void Bridge::Attach(JavaVM* vm) {
    g_vm = vm;
    g_env = nullptr;
    if (!vm) return;
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) vm->AttachCurrentThread(&env, nullptr);
    g_env = static_cast<JNIEnv*>(env);
}

bool Bridge::Attached() {
    return g_env != nullptr;
}

// Gives null when nothing is attached, where the file's internal Env() throws.
JNIEnv* Bridge::Env() {
    return g_env;
}

}  // namespace sr::java
