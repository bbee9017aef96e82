// Stands in for Oracle's client library: the fake QOCI plugin needs it, and
// the tests leave it off the loader's path.
extern "C" int fake_clntsh_version()
{
    return 21;
}
