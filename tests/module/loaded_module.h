#pragma once
// The built module loaded with dlopen, as a host loads it, for the end-to-end
// tests. Every call can record what the process wrote to its standard output
// and error meanwhile, so tests can prove that no secret reached them.

#include "relacaobens.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

class LoadedModule {
public:
    LoadedModule()
    {
        m_handle = dlopen(RB_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) throw std::runtime_error(dlerror());
        m_DBSyncXE = reinterpret_cast<DBSyncXE_t>(symbol("DBSyncXE"));
        m_SetEmpresa = reinterpret_cast<SetEmpresa_t>(symbol("SetEmpresa"));
        m_Ex_F_RRelacaoBens = reinterpret_cast<Ex_F_RRelacaoBens_t>(symbol("Ex_F_RRelacaoBens"));
        m_LibExit = reinterpret_cast<LibExit_t>(symbol("LibExit"));
        m_LibLastError = reinterpret_cast<LibLastError_t>(symbol("LibLastError"));
    }
    LoadedModule(const LoadedModule &) = delete;
    LoadedModule &operator=(const LoadedModule &) = delete;

    // Each returns LibLastError() as text: empty when the call succeeded.
    QString DBSyncXE(const QByteArray &text) { return captured([&] { m_DBSyncXE(nullptr, nullptr, text.constData()); }); }
    QString DBSyncXENull() { return captured([&] { m_DBSyncXE(nullptr, nullptr, nullptr); }); }
    QString SetEmpresa(double company) { return captured([&] { m_SetEmpresa(company); }); }
    QString Ex_F_RRelacaoBens(unsigned char modal) { return captured([&] { m_Ex_F_RRelacaoBens(nullptr, modal); }); }
    QString LibExit() { return captured([&] { m_LibExit(); }); }
    const char *lastErrorPointer() const { return m_LibLastError(); }

    // Everything written to standard output and error during the calls.
    const QByteArray &output() const { return m_output; }

private:
    void *symbol(const char *name)
    {
        void *p = dlsym(m_handle, name);
        if (!p) throw std::runtime_error(name);
        return p;
    }

    template <class F>
    QString captured(F &&call)
    {
        QTemporaryFile sink;
        if (!sink.open()) throw std::runtime_error("no temporary file");
        std::fflush(stdout);
        std::fflush(stderr);
        const int savedOut = dup(1), savedErr = dup(2);
        dup2(sink.handle(), 1);
        dup2(sink.handle(), 2);
        call();
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut, 1);
        dup2(savedErr, 2);
        close(savedOut);
        close(savedErr);
        sink.seek(0);
        m_output += sink.readAll();
        return QString::fromUtf8(m_LibLastError());
    }

    void *m_handle = nullptr;
    DBSyncXE_t m_DBSyncXE = nullptr;
    SetEmpresa_t m_SetEmpresa = nullptr;
    Ex_F_RRelacaoBens_t m_Ex_F_RRelacaoBens = nullptr;
    LibExit_t m_LibExit = nullptr;
    LibLastError_t m_LibLastError = nullptr;
    QByteArray m_output;
};
