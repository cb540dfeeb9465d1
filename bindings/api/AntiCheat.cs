// Tamper-guarded value types that interpreted code holds in place of plain numbers, flags and
// texts. Every read checks the hidden form; the host keeps the held value.

namespace Quarn.AntiCheat
{
    public struct QnInt
    {
        private int _key;
        private int _value;
        private int _check;

        public QnInt(int val) { throw null; }
        public QnInt(string val) { throw null; }
        public static implicit operator QnInt(int val) { throw null; }
        public static implicit operator int(QnInt val) { throw null; }
        public static bool operator ==(QnInt a, QnInt b) { throw null; }
        public static bool operator ==(QnInt a, int b) { throw null; }
        public static bool operator !=(QnInt a, QnInt b) { throw null; }
        public static bool operator !=(QnInt a, int b) { throw null; }
        public static QnInt operator ++(QnInt a) { throw null; }
        public static QnInt operator --(QnInt a) { throw null; }
        public static QnInt operator +(QnInt a, QnInt b) { throw null; }
        public static QnInt operator +(QnInt a, int b) { throw null; }
        public static QnInt operator -(QnInt a, QnInt b) { throw null; }
        public static QnInt operator -(QnInt a, int b) { throw null; }
        public static QnInt operator *(QnInt a, QnInt b) { throw null; }
        public static QnInt operator *(QnInt a, int b) { throw null; }
        public static QnInt operator /(QnInt a, QnInt b) { throw null; }
        public static QnInt operator /(QnInt a, int b) { throw null; }
        public static QnInt operator %(QnInt a, QnInt b) { throw null; }
        public static QnInt operator %(QnInt a, int b) { throw null; }
        public override string ToString() { throw null; }
        public override int GetHashCode() { throw null; }
        public override bool Equals(object obj) { throw null; }
    }

    public struct QnLong
    {
        public QnLong(long val) { throw null; }
        public QnLong(string val) { throw null; }
        public static implicit operator QnLong(long val) { throw null; }
        public static implicit operator long(QnLong val) { throw null; }
        public static bool operator ==(QnLong a, QnLong b) { throw null; }
        public static bool operator !=(QnLong a, QnLong b) { throw null; }
        public static QnLong operator ++(QnLong a) { throw null; }
        public static QnLong operator --(QnLong a) { throw null; }
        public static QnLong operator +(QnLong a, QnLong b) { throw null; }
        public static QnLong operator +(QnLong a, long b) { throw null; }
        public static QnLong operator -(QnLong a, QnLong b) { throw null; }
        public static QnLong operator -(QnLong a, long b) { throw null; }
        public static QnLong operator *(QnLong a, QnLong b) { throw null; }
        public static QnLong operator *(QnLong a, long b) { throw null; }
        public static QnLong operator /(QnLong a, QnLong b) { throw null; }
        public static QnLong operator /(QnLong a, long b) { throw null; }
        public static QnLong operator %(QnLong a, QnLong b) { throw null; }
        public static QnLong operator %(QnLong a, long b) { throw null; }
        public override string ToString() { throw null; }
        public override int GetHashCode() { throw null; }
        public override bool Equals(object obj) { throw null; }
    }

    public struct QnUInt
    {
        public QnUInt(uint val) { throw null; }
        public QnUInt(int val) { throw null; }
        public QnUInt(string val) { throw null; }
        public static implicit operator QnUInt(uint val) { throw null; }
        public static implicit operator uint(QnUInt val) { throw null; }
        public static bool operator ==(QnUInt a, QnUInt b) { throw null; }
        public static bool operator !=(QnUInt a, QnUInt b) { throw null; }
        public static QnUInt operator ++(QnUInt a) { throw null; }
        public static QnUInt operator --(QnUInt a) { throw null; }
        public static QnUInt operator +(QnUInt a, QnUInt b) { throw null; }
        public static QnUInt operator +(QnUInt a, uint b) { throw null; }
        public static QnUInt operator -(QnUInt a, QnUInt b) { throw null; }
        public static QnUInt operator -(QnUInt a, uint b) { throw null; }
        public static QnUInt operator *(QnUInt a, QnUInt b) { throw null; }
        public static QnUInt operator *(QnUInt a, uint b) { throw null; }
        public static QnUInt operator /(QnUInt a, QnUInt b) { throw null; }
        public static QnUInt operator /(QnUInt a, uint b) { throw null; }
        public static QnUInt operator %(QnUInt a, QnUInt b) { throw null; }
        public static QnUInt operator %(QnUInt a, uint b) { throw null; }
        public override string ToString() { throw null; }
        public override int GetHashCode() { throw null; }
        public override bool Equals(object obj) { throw null; }
    }

    public struct QnULong
    {
        public QnULong(ulong val) { throw null; }
        public QnULong(int val) { throw null; }
        public QnULong(string val) { throw null; }
        public static implicit operator QnULong(ulong val) { throw null; }
        public static implicit operator ulong(QnULong val) { throw null; }
        public static bool operator ==(QnULong a, QnULong b) { throw null; }
        public static bool operator !=(QnULong a, QnULong b) { throw null; }
        public static QnULong operator ++(QnULong a) { throw null; }
        public static QnULong operator --(QnULong a) { throw null; }
        public static QnULong operator +(QnULong a, QnULong b) { throw null; }
        public static QnULong operator +(QnULong a, ulong b) { throw null; }
        public static QnULong operator -(QnULong a, QnULong b) { throw null; }
        public static QnULong operator -(QnULong a, ulong b) { throw null; }
        public static QnULong operator *(QnULong a, QnULong b) { throw null; }
        public static QnULong operator *(QnULong a, ulong b) { throw null; }
        public static QnULong operator /(QnULong a, QnULong b) { throw null; }
        public static QnULong operator /(QnULong a, ulong b) { throw null; }
        public static QnULong operator %(QnULong a, QnULong b) { throw null; }
        public static QnULong operator %(QnULong a, ulong b) { throw null; }
        public override string ToString() { throw null; }
        public override int GetHashCode() { throw null; }
        public override bool Equals(object obj) { throw null; }
    }

    public struct QnByte
    {
        public QnByte(byte val) { throw null; }
        public QnByte(int val) { throw null; }
        public QnByte(string val) { throw null; }
        public static implicit operator QnByte(byte val) { throw null; }
        public static implicit operator byte(QnByte val) { throw null; }
        public static bool operator ==(QnByte a, QnByte b) { throw null; }
        public static bool operator !=(QnByte a, QnByte b) { throw null; }
        public static QnByte operator ++(QnByte a) { throw null; }
        public static QnByte operator --(QnByte a) { throw null; }
        public static QnByte operator +(QnByte a, QnByte b) { throw null; }
        public static QnByte operator +(QnByte a, byte b) { throw null; }
        public static QnByte operator -(QnByte a, QnByte b) { throw null; }
        public static QnByte operator -(QnByte a, byte b) { throw null; }
        public static QnByte operator *(QnByte a, QnByte b) { throw null; }
        public static QnByte operator *(QnByte a, byte b) { throw null; }
        public static QnByte operator /(QnByte a, QnByte b) { throw null; }
        public static QnByte operator /(QnByte a, byte b) { throw null; }
        public static QnByte operator %(QnByte a, QnByte b) { throw null; }
        public static QnByte operator %(QnByte a, byte b) { throw null; }
        public override string ToString() { throw null; }
        public override int GetHashCode() { throw null; }
        public override bool Equals(object obj) { throw null; }
    }

    public struct QnSByte
    {
        public QnSByte(sbyte val) { throw null; }
        public QnSByte(int val) { throw null; }
        public QnSByte(string val) { throw null; }
        public static implicit operator QnSByte(sbyte val) { throw null; }
        public static implicit operator sbyte(QnSByte val) { throw null; }
        public static bool operator ==(QnSByte a, QnSByte b) { throw null; }
        public static bool operator !=(QnSByte a, QnSByte b) { throw null; }
        public static QnSByte operator ++(QnSByte a) { throw null; }
        public static QnSByte operator --(QnSByte a) { throw null; }
        public static QnSByte operator +(QnSByte a, QnSByte b) { throw null; }
        public static QnSByte operator +(QnSByte a, sbyte b) { throw null; }
        public static QnSByte operator -(QnSByte a, QnSByte b) { throw null; }
        public static QnSByte operator -(QnSByte a, sbyte b) { throw null; }
        public static QnSByte operator *(QnSByte a, QnSByte b) { throw null; }
        public static QnSByte operator *(QnSByte a, sbyte b) { throw null; }
        public static QnSByte operator /(QnSByte a, QnSByte b) { throw null; }
        public static QnSByte operator /(QnSByte a, sbyte b) { throw null; }
        public static QnSByte operator %(QnSByte a, QnSByte b) { throw null; }
        public static QnSByte operator %(QnSByte a, sbyte b) { throw null; }
        public override string ToString() { throw null; }
        public override int GetHashCode() { throw null; }
        public override bool Equals(object obj) { throw null; }
    }

    public struct QnShort
    {
        public QnShort(short val) { throw null; }
        public QnShort(int val) { throw null; }
        public QnShort(string val) { throw null; }
        public static implicit operator QnShort(short val) { throw null; }
        public static implicit operator short(QnShort val) { throw null; }
        public static bool operator ==(QnShort a, QnShort b) { throw null; }
        public static bool operator !=(QnShort a, QnShort b) { throw null; }
        public static QnShort operator ++(QnShort a) { throw null; }
        public static QnShort operator --(QnShort a) { throw null; }
        public static QnShort operator +(QnShort a, QnShort b) { throw null; }
        public static QnShort operator +(QnShort a, short b) { throw null; }
        public static QnShort operator -(QnShort a, QnShort b) { throw null; }
        public static QnShort operator -(QnShort a, short b) { throw null; }
        public static QnShort operator *(QnShort a, QnShort b) { throw null; }
        public static QnShort operator *(QnShort a, short b) { throw null; }
        public static QnShort operator /(QnShort a, QnShort b) { throw null; }
        public static QnShort operator /(QnShort a, short b) { throw null; }
        public static QnShort operator %(QnShort a, QnShort b) { throw null; }
        public static QnShort operator %(QnShort a, short b) { throw null; }
        public override string ToString() { throw null; }
        public override int GetHashCode() { throw null; }
        public override bool Equals(object obj) { throw null; }
    }

    public struct QnUShort
    {
        public QnUShort(ushort val) { throw null; }
        public QnUShort(int val) { throw null; }
        public QnUShort(string val) { throw null; }
        public static implicit operator QnUShort(ushort val) { throw null; }
        public static implicit operator ushort(QnUShort val) { throw null; }
        public static bool operator ==(QnUShort a, QnUShort b) { throw null; }
        public static bool operator !=(QnUShort a, QnUShort b) { throw null; }
        public static QnUShort operator ++(QnUShort a) { throw null; }
        public static QnUShort operator --(QnUShort a) { throw null; }
        public static QnUShort operator +(QnUShort a, QnUShort b) { throw null; }
        public static QnUShort operator +(QnUShort a, ushort b) { throw null; }
        public static QnUShort operator -(QnUShort a, QnUShort b) { throw null; }
        public static QnUShort operator -(QnUShort a, ushort b) { throw null; }
        public static QnUShort operator *(QnUShort a, QnUShort b) { throw null; }
        public static QnUShort operator *(QnUShort a, ushort b) { throw null; }
        public static QnUShort operator /(QnUShort a, QnUShort b) { throw null; }
        public static QnUShort operator /(QnUShort a, ushort b) { throw null; }
        public static QnUShort operator %(QnUShort a, QnUShort b) { throw null; }
        public static QnUShort operator %(QnUShort a, ushort b) { throw null; }
        public override string ToString() { throw null; }
        public override int GetHashCode() { throw null; }
        public override bool Equals(object obj) { throw null; }
    }

    public struct QnChar
    {
        public QnChar(int val) { throw null; }
        public QnChar(string val) { throw null; }
        public static implicit operator QnChar(int val) { throw null; }
        public static implicit operator int(QnChar val) { throw null; }
        public static bool operator ==(QnChar a, QnChar b) { throw null; }
        public static bool operator !=(QnChar a, QnChar b) { throw null; }
        public static QnChar operator ++(QnChar a) { throw null; }
        public static QnChar operator --(QnChar a) { throw null; }
        public static QnChar operator +(QnChar a, QnChar b) { throw null; }
        public static QnChar operator +(QnChar a, int b) { throw null; }
        public static QnChar operator -(QnChar a, QnChar b) { throw null; }
        public static QnChar operator -(QnChar a, int b) { throw null; }
        public static QnChar operator *(QnChar a, QnChar b) { throw null; }
        public static QnChar operator *(QnChar a, int b) { throw null; }
        public static QnChar operator /(QnChar a, QnChar b) { throw null; }
        public static QnChar operator /(QnChar a, int b) { throw null; }
        public static QnChar operator %(QnChar a, QnChar b) { throw null; }
        public static QnChar operator %(QnChar a, int b) { throw null; }
        public override string ToString() { throw null; }
        public override int GetHashCode() { throw null; }
        public override bool Equals(object obj) { throw null; }
    }

    public struct QnFloat
    {
        public QnFloat(float val) { throw null; }
        public QnFloat(string val) { throw null; }
        public static implicit operator QnFloat(float val) { throw null; }
        public static implicit operator float(QnFloat val) { throw null; }
        public static bool operator ==(QnFloat a, QnFloat b) { throw null; }
        public static bool operator !=(QnFloat a, QnFloat b) { throw null; }
        public static QnFloat operator ++(QnFloat a) { throw null; }
        public static QnFloat operator --(QnFloat a) { throw null; }
        public static QnFloat operator +(QnFloat a, QnFloat b) { throw null; }
        public static QnFloat operator +(QnFloat a, float b) { throw null; }
        public static QnFloat operator +(QnFloat a, int b) { throw null; }
        public static QnFloat operator -(QnFloat a, QnFloat b) { throw null; }
        public static QnFloat operator -(QnFloat a, float b) { throw null; }
        public static QnFloat operator -(QnFloat a, int b) { throw null; }
        public static QnFloat operator *(QnFloat a, QnFloat b) { throw null; }
        public static QnFloat operator *(QnFloat a, float b) { throw null; }
        public static QnFloat operator *(QnFloat a, int b) { throw null; }
        public static QnFloat operator /(QnFloat a, QnFloat b) { throw null; }
        public static QnFloat operator /(QnFloat a, float b) { throw null; }
        public static QnFloat operator /(QnFloat a, int b) { throw null; }
        public static QnFloat operator %(QnFloat a, QnFloat b) { throw null; }
        public static QnFloat operator %(QnFloat a, float b) { throw null; }
        public static QnFloat operator %(QnFloat a, int b) { throw null; }
        public override string ToString() { throw null; }
        public override int GetHashCode() { throw null; }
        public override bool Equals(object obj) { throw null; }
    }

    public struct QnDouble
    {
        public QnDouble(double val) { throw null; }
        public QnDouble(string val) { throw null; }
        public static implicit operator QnDouble(double val) { throw null; }
        public static implicit operator double(QnDouble val) { throw null; }
        public static bool operator ==(QnDouble a, QnDouble b) { throw null; }
        public static bool operator !=(QnDouble a, QnDouble b) { throw null; }
        public static QnDouble operator ++(QnDouble a) { throw null; }
        public static QnDouble operator --(QnDouble a) { throw null; }
        public static QnDouble operator +(QnDouble a, QnDouble b) { throw null; }
        public static QnDouble operator +(QnDouble a, double b) { throw null; }
        public static QnDouble operator +(QnDouble a, float b) { throw null; }
        public static QnDouble operator +(QnDouble a, int b) { throw null; }
        public static QnDouble operator -(QnDouble a, QnDouble b) { throw null; }
        public static QnDouble operator -(QnDouble a, double b) { throw null; }
        public static QnDouble operator -(QnDouble a, float b) { throw null; }
        public static QnDouble operator -(QnDouble a, int b) { throw null; }
        public static QnDouble operator *(QnDouble a, QnDouble b) { throw null; }
        public static QnDouble operator *(QnDouble a, double b) { throw null; }
        public static QnDouble operator *(QnDouble a, float b) { throw null; }
        public static QnDouble operator *(QnDouble a, int b) { throw null; }
        public static QnDouble operator /(QnDouble a, QnDouble b) { throw null; }
        public static QnDouble operator /(QnDouble a, double b) { throw null; }
        public static QnDouble operator /(QnDouble a, float b) { throw null; }
        public static QnDouble operator /(QnDouble a, int b) { throw null; }
        public static QnDouble operator %(QnDouble a, QnDouble b) { throw null; }
        public static QnDouble operator %(QnDouble a, double b) { throw null; }
        public static QnDouble operator %(QnDouble a, float b) { throw null; }
        public static QnDouble operator %(QnDouble a, int b) { throw null; }
        public override string ToString() { throw null; }
        public override int GetHashCode() { throw null; }
        public override bool Equals(object obj) { throw null; }
    }

    public struct QnDecimal
    {
        public QnDecimal(decimal val) { throw null; }
        public QnDecimal(string val) { throw null; }
        public static implicit operator QnDecimal(decimal val) { throw null; }
        public static implicit operator decimal(QnDecimal val) { throw null; }
        public static bool operator ==(QnDecimal a, QnDecimal b) { throw null; }
        public static bool operator !=(QnDecimal a, QnDecimal b) { throw null; }
        public static QnDecimal operator ++(QnDecimal a) { throw null; }
        public static QnDecimal operator --(QnDecimal a) { throw null; }
        public static QnDecimal operator +(QnDecimal a, QnDecimal b) { throw null; }
        public static QnDecimal operator +(QnDecimal a, decimal b) { throw null; }
        public static QnDecimal operator -(QnDecimal a, QnDecimal b) { throw null; }
        public static QnDecimal operator -(QnDecimal a, decimal b) { throw null; }
        public static QnDecimal operator *(QnDecimal a, QnDecimal b) { throw null; }
        public static QnDecimal operator *(QnDecimal a, decimal b) { throw null; }
        public static QnDecimal operator /(QnDecimal a, QnDecimal b) { throw null; }
        public static QnDecimal operator /(QnDecimal a, decimal b) { throw null; }
        public static QnDecimal operator %(QnDecimal a, QnDecimal b) { throw null; }
        public static QnDecimal operator %(QnDecimal a, decimal b) { throw null; }
        public override string ToString() { throw null; }
        public override int GetHashCode() { throw null; }
        public override bool Equals(object obj) { throw null; }
    }

    public struct QnBool
    {
        public QnBool(bool val) { throw null; }
        public QnBool(string val) { throw null; }
        public static implicit operator QnBool(bool val) { throw null; }
        public static implicit operator bool(QnBool val) { throw null; }
        public static bool operator ==(QnBool a, QnBool b) { throw null; }
        public static bool operator !=(QnBool a, QnBool b) { throw null; }
        public static bool operator ==(QnBool a, bool b) { throw null; }
        public static bool operator !=(QnBool a, bool b) { throw null; }
        public static bool operator !(QnBool a) { throw null; }
        public override string ToString() { throw null; }
        public override int GetHashCode() { throw null; }
        public override bool Equals(object obj) { throw null; }
    }

    public struct QnString
    {
        public QnString(string val) { throw null; }
        public static implicit operator QnString(string val) { throw null; }
        public static implicit operator string(QnString val) { throw null; }
        public static bool operator ==(QnString a, QnString b) { throw null; }
        public static bool operator !=(QnString a, QnString b) { throw null; }
        public static QnString operator +(QnString a, QnString b) { throw null; }
        public static QnString operator +(QnString a, string b) { throw null; }
        public override string ToString() { throw null; }
        public override int GetHashCode() { throw null; }
        public override bool Equals(object obj) { throw null; }
    }

    // The generator the protected types draw their hidden parts from; non-negative results.
    public static class QnRandom
    {
        public static int RandomNum(int max) { throw null; }
        public static int RandomNum(long max) { throw null; }
        public static int RandomNum(uint max) { throw null; }
        public static int RandomNum(ulong max) { throw null; }
        public static int RandomNum(float max) { throw null; }
    }

    public static class AntiCheatHelper
    {
        public static void OnMemoryCheatDetected(System.Action toDo) { throw null; }
    }
}
