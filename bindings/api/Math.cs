// Vectors and rotations. Their arithmetic runs in the host's value-type binders, on values kept
// unboxed in the interpreter's slots.

public struct Vector2
{
    public float x;
    public float y;

    public Vector2(float x, float y) { throw null; }

    public float magnitude { get { throw null; } }
    public float sqrMagnitude { get { throw null; } }
    public Vector2 normalized { get { throw null; } }
    public static Vector2 zero { get { throw null; } }
    public static Vector2 one { get { throw null; } }

    public static float Dot(Vector2 lhs, Vector2 rhs) { throw null; }
    public static float Distance(Vector2 a, Vector2 b) { throw null; }

    public static Vector2 operator +(Vector2 a, Vector2 b) { throw null; }
    public static Vector2 operator -(Vector2 a, Vector2 b) { throw null; }
    public static Vector2 operator -(Vector2 a) { throw null; }
    public static Vector2 operator *(Vector2 a, float d) { throw null; }
    public static Vector2 operator *(float d, Vector2 a) { throw null; }
    public static Vector2 operator /(Vector2 a, float d) { throw null; }
    public static bool operator ==(Vector2 lhs, Vector2 rhs) { throw null; }
    public static bool operator !=(Vector2 lhs, Vector2 rhs) { throw null; }
    public static implicit operator Vector3(Vector2 v) { throw null; }
    public static implicit operator Vector2(Vector3 v) { throw null; }

    public override bool Equals(object other) { throw null; }
    public override int GetHashCode() { throw null; }
}

public struct Vector3
{
    public float x;
    public float y;
    public float z;

    public Vector3(float x, float y, float z) { throw null; }
    public Vector3(float x, float y) { throw null; }

    public float magnitude { get { throw null; } }
    public float sqrMagnitude { get { throw null; } }
    public Vector3 normalized { get { throw null; } }
    public static Vector3 zero { get { throw null; } }
    public static Vector3 one { get { throw null; } }

    public static float Dot(Vector3 lhs, Vector3 rhs) { throw null; }
    public static Vector3 Cross(Vector3 lhs, Vector3 rhs) { throw null; }
    public static float Distance(Vector3 a, Vector3 b) { throw null; }

    public static Vector3 operator +(Vector3 a, Vector3 b) { throw null; }
    public static Vector3 operator -(Vector3 a, Vector3 b) { throw null; }
    public static Vector3 operator -(Vector3 a) { throw null; }
    public static Vector3 operator *(Vector3 a, float d) { throw null; }
    public static Vector3 operator *(float d, Vector3 a) { throw null; }
    public static Vector3 operator /(Vector3 a, float d) { throw null; }
    public static bool operator ==(Vector3 lhs, Vector3 rhs) { throw null; }
    public static bool operator !=(Vector3 lhs, Vector3 rhs) { throw null; }

    public override bool Equals(object other) { throw null; }
    public override int GetHashCode() { throw null; }
}

public struct Quaternion
{
    public float x;
    public float y;
    public float z;
    public float w;

    public Quaternion(float x, float y, float z, float w) { throw null; }

    public Vector3 eulerAngles { get { throw null; } }
    public static Quaternion identity { get { throw null; } }

    public static float Dot(Quaternion a, Quaternion b) { throw null; }
    public static float Angle(Quaternion a, Quaternion b) { throw null; }
    public static Quaternion Euler(Vector3 euler) { throw null; }
    public static Quaternion Euler(float x, float y, float z) { throw null; }

    public static Quaternion operator *(Quaternion lhs, Quaternion rhs) { throw null; }
    public static Vector3 operator *(Quaternion rotation, Vector3 point) { throw null; }
    public static bool operator ==(Quaternion lhs, Quaternion rhs) { throw null; }
    public static bool operator !=(Quaternion lhs, Quaternion rhs) { throw null; }

    public override bool Equals(object other) { throw null; }
    public override int GetHashCode() { throw null; }
}
