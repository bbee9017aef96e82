/* A host built from the installed development files alone: the header read as
 * C, linked as pkg-config says, and the module loaded from the file its
 * "module" variable names.
 *   pkgconfig_host MODULE */
#include <relacaobens.h>

#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    if (argc != 2) return 2;
    /* Linked: no call has failed yet. */
    const char *linked = LibLastError();
    if (!linked || *linked) {
        fprintf(stderr, "LibLastError of the linked module: %s\n", linked ? linked : "(null)");
        return 1;
    }
    void *module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, "dlopen %s: %s\n", argv[1], dlerror());
        return 1;
    }
    LibLastError_t lastError = (LibLastError_t)dlsym(module, "LibLastError");
    VerificaInstalacao_t check = (VerificaInstalacao_t)dlsym(module, "VerificaInstalacao");
    if (!lastError || !check) {
        fprintf(stderr, "the module %s lacks an entry point\n", argv[1]);
        return 1;
    }
    puts("ok");
    return 0;
}
