#pragma once

#include <QAbstractButton>

namespace tobrin {

// One of the two large pictures of the start window, painted at run time and
// used as a button: a click, Space or Enter when it has the focus, or the press
// action of an assistive tool. Its caption names it.
class StartPicture : public QAbstractButton {
    Q_OBJECT
public:
    enum class Scene { Authoring, Testing };

    StartPicture(Scene scene, const QString& name, QWidget* parent = nullptr);

    Scene scene() const { return m_scene; }
    QSize sizeHint() const override { return {340, 300}; }

    // The caption painted on the picture, which is also its accessible name.
    static QString title(Scene scene);
    // The picture alone, at the given size (without focus or hover marks).
    static QPixmap render(Scene scene, const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Scene m_scene;
};

} // namespace tobrin
