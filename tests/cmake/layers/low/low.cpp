// Defines a parameterless free function that returns the constant 1.
int fx_low() {
    return 1;
}
