// Clang's thread-safety attributes, spelled as macros: under Clang they let the compiler
// check, with -Wthread-safety, that a member said to be guarded by a mutex is only touched
// holding it, and that a function said to need a mutex held is only called so. Under any other
// compiler (GCC, mingw-w64) they expand to nothing and the code is the same. Each macro is the
// attribute of the same meaning in Clang's documentation ("Thread Safety Analysis").
#pragma once

#if defined(__clang__)
#define VARNEL_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define VARNEL_THREAD_ATTRIBUTE(x)
#endif

// A class whose objects are capabilities (a mutex): `x` names the kind in the warnings.
#define CAPABILITY(x) VARNEL_THREAD_ATTRIBUTE(capability(x))
// A class whose objects hold a capability for their lifetime (taken when made, given back when
// destroyed), such as a scoped lock.
#define SCOPED_CAPABILITY VARNEL_THREAD_ATTRIBUTE(scoped_lockable)

// A member read or written only holding `x`.
#define GUARDED_BY(x) VARNEL_THREAD_ATTRIBUTE(guarded_by(x))
// A pointer whose pointee is read or written only holding `x` (the pointer itself is not).
#define PT_GUARDED_BY(x) VARNEL_THREAD_ATTRIBUTE(pt_guarded_by(x))

// Lock order: this capability is taken before / after the ones named.
#define ACQUIRED_BEFORE(...) VARNEL_THREAD_ATTRIBUTE(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) VARNEL_THREAD_ATTRIBUTE(acquired_after(__VA_ARGS__))

// A function called only holding the capabilities named (and returning holding them).
#define REQUIRES(...) VARNEL_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
// A function called only while not holding them (it takes them itself).
#define EXCLUDES(...) VARNEL_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
// A function that takes the capabilities named (the object itself when none is named) and
// returns holding them.
#define ACQUIRE(...) VARNEL_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
// A function that gives them back, called holding them.
#define RELEASE(...) VARNEL_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
// A function that tries to take them: it holds them when it returns `result` (true or false).
#define TRY_ACQUIRE(...) VARNEL_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
// A function that checks, at run time, that the capability is held; after it the analysis
// takes it as held.
#define ASSERT_CAPABILITY(x) VARNEL_THREAD_ATTRIBUTE(assert_capability(x))
// A function returning a reference to the capability `x`, so that holding what it returns is
// holding `x`.
#define RETURN_CAPABILITY(x) VARNEL_THREAD_ATTRIBUTE(lock_returned(x))

// The analysis is not made for this function. Only where a rule holds that the analysis
// cannot follow, said in a comment beside it.
#define NO_THREAD_SAFETY_ANALYSIS VARNEL_THREAD_ATTRIBUTE(no_thread_safety_analysis)
