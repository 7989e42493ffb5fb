// Shared test helpers live beside this file; this unit keeps the support library
// non-empty when no helper is needed.
namespace qm_test {
int supportLinked = 1;
}
