// Defines a parameterless free function that returns the constant 2.
int fx_high() {
    return 2;
}
