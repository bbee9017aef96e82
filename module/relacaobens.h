/* Entry points of librelacaobens.so, the asset list report module ("Relação
 * de Bens"). A host loads the library, calls DBSyncXE once with the connection
 * text, then SetEmpresa and Ex_F_RRelacaoBens as often as needed, and LibExit
 * last. No entry point lets an error escape: after each call LibLastError()
 * returns the error text (UTF-8), empty when the call succeeded. */
#ifndef RELACAOBENS_H
#define RELACAOBENS_H

#ifdef __cplusplus
extern "C" {
#endif

/* On 32-bit x86 the entry points keep the machine-level form of the hosts they
 * were written for: arguments in EAX, EDX, ECX, and SetEmpresa's argument on
 * the stack, removed by the callee. */
#if defined(__i386__)
#define RB_REGISTER_CALL __attribute__((regparm(3)))
#define RB_STACK_CALL __attribute__((stdcall))
#else
#define RB_REGISTER_CALL
#define RB_STACK_CALL
#endif

/* connectionText: NUL-terminated NAME=VALUE lines ("SERVER NAME", "USER NAME",
 * "PASSWORD", "DEFAULT COMPANY"), UTF-8 or Windows-1252. */
RB_REGISTER_CALL void DBSyncXE(void *reserved1, void *reserved2, const char *connectionText);
RB_STACK_CALL void SetEmpresa(double company);
/* modal: 0 shows the dialog and returns at once; any other value waits until it closes. */
RB_REGISTER_CALL void Ex_F_RRelacaoBens(void *reserved, unsigned char modal);
void LibExit(void);
/* Shows the pages of a report archive (a ".raf" file written from the preview
 * or the print dialog; path as the system spells it: UTF-8, or the bytes of
 * a name that is not) in the preview window and returns when it is closed.
 * Needs no connection. */
void VisualizaArquivo(const char *path);
/* The installation check: with the connection text (as DBSyncXE takes it)
 * runs each step a working installation needs, in order, on a session of its
 * own, and calls step(context, status, title, result, whatToDo) after each one
 * (texts in UTF-8, valid during the call; whatToDo empty unless it failed).
 * status: 0 passed, 1 failed, 2 not applicable (passes), 3 not run because a
 * step it needs failed. Returns the number of failed steps; -1 when the check
 * could not run (LibLastError says why). Needs no display. */
typedef void (*VerificaInstalacaoPasso_t)(void *context, int status, const char *title, const char *result,
                                          const char *whatToDo);
int VerificaInstalacao(const char *connectionText, VerificaInstalacaoPasso_t step, void *context);
/* Valid until the next call of an entry point. */
const char *LibLastError(void);

typedef void (RB_REGISTER_CALL *DBSyncXE_t)(void *, void *, const char *);
typedef void (RB_STACK_CALL *SetEmpresa_t)(double);
typedef void (RB_REGISTER_CALL *Ex_F_RRelacaoBens_t)(void *, unsigned char);
typedef void (*LibExit_t)(void);
typedef void (*VisualizaArquivo_t)(const char *);
typedef const char *(*LibLastError_t)(void);
typedef int (*VerificaInstalacao_t)(const char *, VerificaInstalacaoPasso_t, void *);

#ifdef __cplusplus
}
#endif

#endif
